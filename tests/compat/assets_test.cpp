// The program's own pictures as the build embeds them from assets/zu5.rc: every bitmap named is found, without its file
// header.
#include <gmock/gmock.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "tests/compat/compat_test_support.h"

using AssetsTest = CompatTest;

struct Named {
    std::string name;
    std::string file;
};

// Keeps the lines that consist of a name, the word BITMAP and a file, with or without quotes; a
// line such as PIC BITMAP "pic.bmp" gives {PIC, pic.bmp}, and lines of another form are skipped.
static std::vector<Named> ScriptEntries(std::ifstream& script)
{
    std::vector<Named> entries;
    const std::regex line(R"re(^\s*([A-Za-z0-9_]+)\s+BITMAP\s+"?([^"]+?)"?\s*$)re");
    std::string text;
    std::smatch match;
    while (std::getline(script, text)) {
        if (std::regex_match(text, match, line))
            entries.push_back({match[1], match[2]});
    }
    return entries;
}

TEST_F(AssetsTest, EveryBitmapOfTheScriptIsEmbeddedAsAPackedBitmap)
{
    std::ifstream script(std::string(ZU5_ASSETS_DIR) + "/zu5.rc");
    if (!script)
        GTEST_SKIP() << "assets/zu5.rc is not there yet";
    std::vector<Named> entries = ScriptEntries(script);
    // With no entries the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(entries.empty());
    for (const Named& entry : entries) {
        std::ifstream in(std::string(ZU5_ASSETS_DIR) + "/" + entry.file, std::ios::binary);
        std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as empty and fails here; the check also keeps begin()
        // + 14 inside the vector.
        ASSERT_GT(file.size(), 14u + sizeof(BITMAPINFOHEADER)) << entry.file;
        HRSRC found = FindResourceA(GetModuleHandleA(nullptr), entry.name.c_str(), RT_BITMAP);
        ASSERT_NE(found, nullptr) << entry.name;
        const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(GetModuleHandleA(nullptr), found)));
        ASSERT_NE(bytes, nullptr) << entry.name;
        BITMAPINFOHEADER header;
        std::memcpy(&header, bytes, sizeof header);
        EXPECT_EQ(header.biSize, 40u) << entry.name << " starts with its bitmap header";
        // A bitmap resource lacks the 14-byte file header, so file byte 14 is compared with
        // resource byte 0.
        EXPECT_TRUE(std::equal(file.begin() + 14, file.end(), bytes)) << entry.name;
    }
}
