// FindResourceA, LoadResource, LockResource and SizeofResource over the program's own bitmap resources.
#include "compat/resources.h"

#include <windows.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "compat/failures.h"
#include "compat/test_hooks.h"
#include "compat/system.h"

struct HRSRC__ {
    std::string name;
    std::vector<BYTE> bytes;
};

namespace compat {

namespace {

std::vector<std::unique_ptr<HRSRC__>> table;
// The embedded resources are copied in at the first look-up, unless a test has put its own in place.
bool tableReady = false;

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A name as the table holds it: upper case, and a number as "#n" whether given as an integer or as "#n".
std::string Key(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
    return Upper(name);
}

void FillTable(std::vector<Resource> resources)
{
    table.clear();
    for (auto& resource : resources) {
        table.push_back(std::make_unique<HRSRC__>(HRSRC__{Upper(resource.name), std::move(resource.bytes)}));
    }
    tableReady = true;
}

const std::vector<std::unique_ptr<HRSRC__>>& Table()
{
    if (!tableReady) {
        EmbeddedTable embedded = EmbeddedResources();
        std::vector<Resource> resources;
        for (std::size_t i = 0; i < embedded.count; ++i) {
            const EmbeddedResource& entry = embedded.entries[i];
            resources.push_back({entry.name, std::vector<BYTE>(entry.bytes, entry.bytes + entry.size)});
        }
        FillTable(std::move(resources));
    }
    return table;
}

HRSRC__* InTable(const void* handle)
{
    for (const auto& entry : Table()) {
        if (entry.get() == handle)
            return entry.get();
    }
    return nullptr;
}

bool OwnModule(HMODULE hModule)
{
    return hModule == nullptr || hModule == ProgramModule();
}

} // namespace

void SetResources(std::vector<Resource> resources)
{
    FillTable(std::move(resources));
}

void ResetResources()
{
    table.clear();
    tableReady = false;
}

} // namespace compat

using namespace compat;

extern "C" {

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    if (InjectedFailure("FindResourceA"))
        return nullptr;
    // The program carries bitmaps only.
    if (!OwnModule(hModule) || lpName == nullptr || lpType != RT_BITMAP)
        return nullptr;
    std::string key = Key(lpName);
    for (const auto& entry : Table()) {
        if (entry->name == key)
            return entry.get();
    }
    return nullptr;
}

HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo)
{
    if (InjectedFailure("LoadResource"))
        return nullptr;
    if (!OwnModule(hModule))
        return nullptr;
    return InTable(hResInfo);
}

LPVOID WINAPI LockResource(HGLOBAL hResData)
{
    if (InjectedFailure("LockResource"))
        return nullptr;
    HRSRC__* entry = InTable(hResData);
    if (entry == nullptr || entry->bytes.empty())
        return nullptr;
    return entry->bytes.data();
}

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo)
{
    if (InjectedFailure("SizeofResource"))
        return 0;
    if (!OwnModule(hModule))
        return 0;
    HRSRC__* entry = InTable(hResInfo);
    return entry == nullptr ? 0 : static_cast<DWORD>(entry->bytes.size());
}

} // extern "C"
