// The keyboard guards stand in front of libxkbcommon only where zu5 itself exports them, for SDL's calls to find first:
// each guarded function must be a defined, exported function of the executable.
#include <gtest/gtest.h>
#include "tests/linux/tested_program.h"

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// The functions zu5 exports, as `nm -D --defined-only` lists them.
std::set<std::string> ExportedFunctions(const std::string& program)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + program + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (pipe == nullptr)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name && (type == "T" || type == "W"))
            names.insert(name.substr(0, name.find('@')));
    }
    return names;
}

TEST(KeyboardGuards, ZuExportsEveryFunctionItGuards)
{
    const std::set<std::string> exported = ExportedFunctions(Zu5Program());
    ASSERT_FALSE(exported.empty()) << "nm read no exported functions from " << Zu5Program();
    for (const char* guarded : { ZU5_GUARDED_FUNCTIONS })
        EXPECT_EQ(exported.count(guarded), 1U) << guarded << " is not an exported function of zu5";
}

} // namespace
