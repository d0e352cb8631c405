// Bitmap resources: the table the build embeds from a resource script, look-up by name, and a test's own table.
#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/compat/compat_test_support.h"

using ::testing::ElementsAreArray;

namespace {

using ResourcesTest = CompatTest;

// Checks the bitmap resource calls against two tables: the one embedded in this binary and one a
// test puts in its place with compat::SetResources. Locked runs FindResourceA, LoadResource and
// LockResource in the order they depend on each other and copies the bytes out, while FileBytes
// reads the fixture from disk to give the expected bytes. The parameterised suites vary how a name
// is spelled; the plain tests settle which table, module and type a search reaches.
std::vector<BYTE> FileBytes(const std::string& name)
{
    std::ifstream in(std::string(ZU5_FIXTURES_DIR) + "/" + name, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// The bytes LockResource gives for the named bitmap, or an empty list when any step fails.
std::vector<BYTE> Locked(LPCSTR name, std::size_t size)
{
    HRSRC found = FindResourceA(GetModuleHandleA(nullptr), name, RT_BITMAP);
    if (found == nullptr)
        return {};
    HGLOBAL loaded = LoadResource(GetModuleHandleA(nullptr), found);
    if (loaded == nullptr)
        return {};
    const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
    if (bytes == nullptr)
        return {};
    // The caller vouches for the length: it must not exceed the resource's own, as nothing here
    // asks for the real size.
    return std::vector<BYTE>(bytes, bytes + size);
}

} // namespace

struct EmbeddedCase {
    const char* name;
    // Either text or a number packed into the pointer by MAKEINTRESOURCE, so it must not be
    // dereferenced or printed as a string.
    LPCSTR lookedUp;
    const char* file;
};

class EmbeddedResourceTest : public CompatTest, public ::testing::WithParamInterface<EmbeddedCase> { };

// This suite's binary embeds tests/compat/fixtures/fixture.rc; each named file is kept without its 14-byte header.
TEST_P(EmbeddedResourceTest, HoldsTheNamedFileWithoutItsFileHeader)
{
    std::vector<BYTE> file = FileBytes(GetParam().file);
    // A file that cannot be opened reads as empty and stops here, before begin() + 14 would step
    // past the end.
    ASSERT_GT(file.size(), 14u);
    std::vector<BYTE> packed(file.begin() + 14, file.end());
    EXPECT_THAT(Locked(GetParam().lookedUp, packed.size()), ElementsAreArray(packed));
}

// FindResourceA reads text after '#' as a decimal number, so "#7" and MAKEINTRESOURCE(7) must
// reach the same entry.
INSTANTIATE_TEST_SUITE_P(Names, EmbeddedResourceTest,
    ::testing::Values(EmbeddedCase{"AsWritten", "First_Picture", "first.bmp"},
        EmbeddedCase{"LowerCase", "first_picture", "first.bmp"}, EmbeddedCase{"UpperCase", "SECOND", "second.bmp"},
        EmbeddedCase{"NumberAsText", "#7", "second.bmp"}, EmbeddedCase{"Number", MAKEINTRESOURCE(7), "second.bmp"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourcesTest, OnlyBitmapLinesOfTheScriptAreEmbedded)
{
    const LPCSTR iconType = MAKEINTRESOURCE(3);
    EXPECT_EQ(FindResourceA(nullptr, "ICONIC", RT_BITMAP), nullptr);
    // Asked for under its own type as well, so that the miss above cannot be put down to the wrong
    // type.
    EXPECT_EQ(FindResourceA(nullptr, "ICONIC", iconType), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, "7", RT_BITMAP), nullptr) << "a number is not the name \"7\"";
}

struct LookupCase {
    const char* label;
    const char* name;
    bool found;
};

class LookupTest : public CompatTest, public ::testing::WithParamInterface<LookupCase> { };

TEST_P(LookupTest, FindsNamesWithoutRegardToCaseAndNothingElse)
{
    // One name is stored in upper case and one in lower. Folding just the name asked for would
    // miss one of them, so both sides have to be compared without case.
    compat::SetResources({{"ZUDE_SPHERE", {1, 2, 3}}, {"zude", {4}}});
    HRSRC found = FindResourceA(GetModuleHandleA(nullptr), GetParam().name, RT_BITMAP);
    EXPECT_EQ(found != nullptr, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Names, LookupTest,
    ::testing::Values(LookupCase{"Lower", "zude_sphere", true}, LookupCase{"Upper", "ZUDE_SPHERE", true},
        LookupCase{"Mixed", "Zude_Sphere", true}, LookupCase{"StoredInLowerCase", "ZUDE", true},
        LookupCase{"Prefix", "zude_spher", false}, LookupCase{"TrailingSpace", "zude_sphere ", false},
        LookupCase{"Missing", "zude_forwardobject", false}, LookupCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ResourcesTest, ATestsOwnTableReplacesTheEmbeddedOneUntilReset)
{
    compat::SetResources({{"ZUDE_SPHERE", {1, 2, 3}}});
    EXPECT_THAT(Locked("zude_sphere", 3), ElementsAreArray({1, 2, 3}));
    // The new table replaces the embedded one; the two are not merged.
    EXPECT_EQ(FindResourceA(nullptr, "first_picture", RT_BITMAP), nullptr);
    compat::Reset();
    EXPECT_EQ(FindResourceA(nullptr, "zude_sphere", RT_BITMAP), nullptr);
    EXPECT_NE(FindResourceA(nullptr, "first_picture", RT_BITMAP), nullptr);
}

TEST_F(ResourcesTest, OnlyTheProgramsModuleAndTheBitmapTypeAreSearched)
{
    compat::SetResources({{"ZUDE", {4}}});
    int elsewhere = 0;
    // Just the address matters: it is neither null nor the program's module.
    HMODULE otherModule = reinterpret_cast<HMODULE>(&elsewhere);
    EXPECT_EQ(GetModuleHandleA("kernel32.dll"), nullptr);
    EXPECT_EQ(FindResourceA(otherModule, "zude", RT_BITMAP), nullptr);
    // The name is in the table, so the type alone causes this miss.
    EXPECT_EQ(FindResourceA(nullptr, "zude", MAKEINTRESOURCE(14)), nullptr);
    HRSRC found = FindResourceA(nullptr, "zude", RT_BITMAP);
    ASSERT_NE(found, nullptr);
    // The handle is good, so LoadResource must check the module itself and not rely on
    // FindResourceA having done so.
    EXPECT_EQ(LoadResource(otherModule, found), nullptr);
    int notAHandle = 0;
    // A non-null address that did not come from FindResourceA gives null, and so does one
    // LockResource did not get from LoadResource.
    EXPECT_EQ(LoadResource(nullptr, reinterpret_cast<HRSRC>(&notAHandle)), nullptr);
    EXPECT_EQ(LockResource(&notAHandle), nullptr);
}
