// Outputs that come while a native Wayland zu5 runs on a headless sway: each gets a window of its own showing the
// frame fitted into it, the others go on showing it, and the change is not input that ends zu5; a key still does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tests/desktops/sway_session.h"
#include "tests/linux/tested_program.h"

using namespace std::chrono_literals;

namespace {

constexpr int width = 1280;
constexpr int height = 720;
constexpr std::uint32_t keysymA = 0x61;

class OutputsFollowed : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session_.Ready()) << session_.Problem();
        const std::string program = session_.Install(Zu5Program());
        ASSERT_FALSE(program.empty());
        EnvironmentChanges environment = session_.Environment(false);
        const EnvironmentChanges extra = ProgramEnvironment();
        environment.insert(environment.end(), extra.begin(), extra.end());
        run_ = std::make_unique<ChildProcess>(session_.AsUser({ program, "/s" }), environment);
        ASSERT_TRUE(run_->Started());
        ASSERT_TRUE(SceneShown("HEADLESS-1"));
    }

    testing::AssertionResult SceneShown(const std::string& output)
    {
        std::string why;
        if (session_.WaitForScene(*run_, why, output))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << output << ": " << why;
    }

    // How many of zu5's windows sway holds.
    testing::AssertionResult Count(std::size_t& windows)
    {
        std::string tree;
        if (RunTool(session_.AsUser({ ZU5_SWAYMSG, "-r", "-t", "get_tree" }), session_.Environment(false), tree) != 0)
            return testing::AssertionFailure() << "swaymsg -t get_tree failed";
        windows = 0;
        for (std::size_t at = tree.find("\"ZU5\""); at != std::string::npos; at = tree.find("\"ZU5\"", at + 1))
            ++windows;
        return testing::AssertionSuccess();
    }

    // Waits until sway holds `expected` windows of zu5's, while zu5 goes on running.
    testing::AssertionResult WindowsBecome(std::size_t expected)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        std::size_t windows = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto counted = Count(windows); !counted)
                return counted;
            if (windows == expected)
                return testing::AssertionSuccess();
            if (run_->WaitForExit(100ms))
                return testing::AssertionFailure() << "zu5 ended; its errors: " << run_->Errors();
        }
        return testing::AssertionFailure() << windows << " windows of zu5's, not " << expected;
    }

    // A new output in sway's own mode, placed right of the others: the mode and place an output is first seen with
    // are the ones followed.
    bool AddOutput() { return session_.Swaymsg({ "create_output" }); }

    void StillRunsAndAKeyEndsIt()
    {
        ASSERT_EQ(run_->WaitForExit(1s), std::nullopt) << "the change ended it; its errors: " << run_->Errors();
        ASSERT_TRUE(session_.Swaymsg({ "focus", "output", "HEADLESS-1" }));
        ASSERT_TRUE(session_.Input().Tap(keysymA));
        EXPECT_EQ(run_->WaitForExit(5s), 0) << run_->Errors();
        EXPECT_EQ(run_->Errors(), "");
    }

    SwaySession session_ { width, height };
    std::unique_ptr<ChildProcess> run_;
};

TEST_F(OutputsFollowed, EachAddedShowsTheFrameFittedIntoIt)
{
    ASSERT_TRUE(AddOutput());
    EXPECT_TRUE(SceneShown("HEADLESS-2"));
    EXPECT_TRUE(WindowsBecome(2));
    ASSERT_TRUE(AddOutput());
    EXPECT_TRUE(SceneShown("HEADLESS-3"));
    EXPECT_TRUE(WindowsBecome(3));
    // The first goes on showing it, without the compositor's arrow over it.
    EXPECT_TRUE(SceneShown("HEADLESS-1"));
    EXPECT_TRUE(SceneShown("HEADLESS-2"));
    StillRunsAndAKeyEndsIt();
}

} // namespace
