// Failures planned by tests for the n-th use of a named call, and the count of uses of each call since reset.
#include "compat/failures.h"

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "compat/test_hooks.h"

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
    "SizeofResource",
};

// Every name is in place from the start, so that counting a use never allocates on the frame path.
std::map<std::string, int, std::less<>> uses = [] {
    std::map<std::string, int, std::less<>> counts;
    for (const std::string& call : failableCalls)
        counts[call] = 0;
    return counts;
}();
std::set<std::pair<std::string, int>> planned;
std::function<HRESULT(const std::string&, int)> plan;

} // namespace

void FailCall(const std::string& call, int use)
{
    if (failableCalls.count(call) == 0)
        throw std::invalid_argument("no injectable call named " + call);
    if (use < 1)
        throw std::invalid_argument("uses of " + call + " are counted from 1");
    planned.insert({call, use});
}

HRESULT InjectedFailure(const char* call, HRESULT usual)
{
    auto counted = uses.find(std::string_view(call));
    if (counted == uses.end())
        counted = uses.emplace(call, 0).first;
    int use = ++counted->second;
    if (!planned.empty() && planned.count({ counted->first, use }) != 0)
        return usual;
    return plan ? plan(counted->first, use) : 0;
}

bool InjectedFailure(const char* call)
{
    return InjectedFailure(call, 1) != 0;
}

void SetFailurePlan(std::function<HRESULT(const std::string& call, int use)> decide)
{
    plan = std::move(decide);
}

void ResetFailures()
{
    for (auto& counted : uses)
        counted.second = 0;
    planned.clear();
    plan = nullptr;
}

} // namespace compat
