// The C runtime's generator: the same draws for the same seed on every host as on Windows.
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

#include "tests/compat/compat_test_support.h"

using ::testing::ElementsAre;

struct SeedCase {
    unsigned seed;
    int firstRow;
    int secondRow;
};

class RandTest : public CompatTest, public ::testing::WithParamInterface<SeedCase> { };

// Two draws modulo 53, as the program picks its path rows from the tick count.
TEST_P(RandTest, SeedGivesTheSamePathRowsAsOnWindows)
{
    std::srand(GetParam().seed);
    int first = std::rand() % 53;
    int second = std::rand() % 53;
    EXPECT_EQ(first, GetParam().firstRow);
    EXPECT_EQ(second, GetParam().secondRow);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandTest, ::testing::Values(SeedCase{1, 41, 23}, SeedCase{0, 38, 34}),
    [](const auto& info) { return "Seed" + std::to_string(info.param.seed); });

using RandSequenceTest = CompatTest;

TEST_F(RandSequenceTest, UnseededDrawsAreThoseOfSeedOneAndResetStartsThemAgain)
{
    std::vector<int> draws;
    for (int i = 0; i < 5; ++i)
        draws.push_back(std::rand());
    EXPECT_THAT(draws, ElementsAre(41, 18467, 6334, 26500, 19169));
    compat::Reset();
    EXPECT_EQ(std::rand(), 41);
}

// The state's top bit is not part of the draw: a state of 0x80FCF867 draws 0x00FC, not 0x80FC.
TEST_F(RandSequenceTest, TheStatesTopBitIsLeftOutOfTheDraw)
{
    std::srand(10100);
    EXPECT_EQ(std::rand(), 252);
}
