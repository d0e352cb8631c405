// Failures planned by tests for the n-th use of a named call, and the count of uses of each call since reset.
#include "compat/failures.h"

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "compat/memory_backend.h"

namespace compat {

namespace {

const std::set<std::string> failableCalls = {
    "DirectDrawCreate",
    "QueryInterface",
    "SetCooperativeLevel",
    "SetDisplayMode",
    "CreateSurface",
    "CreatePalette",
    "GetAttachedSurface",
    "SetPalette",
    "Lock",
    "Unlock",
    "SetColorKey",
    "BltFast",
    "GetEntries",
    "SetEntries",
    "RegisterClassExA",
    "CreateWindowExA",
    "FindResourceA",
    "LoadResource",
    "LockResource",
};

// Every name is in place from the start, so that counting a use never allocates on the frame path.
std::map<std::string, int, std::less<>> uses = [] {
    std::map<std::string, int, std::less<>> counts;
    for (const std::string& call : failableCalls)
        counts[call] = 0;
    return counts;
}();
std::set<std::pair<std::string, int>> planned;

} // namespace

void FailCall(const std::string& call, int use)
{
    if (failableCalls.count(call) == 0)
        throw std::invalid_argument("no injectable call named " + call);
    if (use < 1)
        throw std::invalid_argument("uses of " + call + " are counted from 1");
    planned.insert({call, use});
}

bool InjectedFailure(const char* call)
{
    auto counted = uses.find(std::string_view(call));
    int use = counted != uses.end() ? ++counted->second : ++uses[call];
    return !planned.empty() && planned.count({call, use}) != 0;
}

void ResetFailures()
{
    for (auto& counted : uses)
        counted.second = 0;
    planned.clear();
}

} // namespace compat
