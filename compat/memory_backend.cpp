// The headless back end: a display in memory, a virtual clock, input scripted by frame and the presented frames.
#include "compat/memory_backend.h"

#include <algorithm>
#include <utility>

#include "compat/backend.h"
#include "compat/core.h"

namespace compat {

namespace {

struct InjectedMessage {
    std::uint32_t frame;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

DWORD nextTick = 0;
DWORD tickStep = 1;
bool displayOpen = false;
std::uint32_t framesPresented = 0;
std::vector<InjectedMessage> injected;
std::function<void(const Frame&)> presentHook;

} // namespace

void Reset()
{
    ResetCore();
    nextTick = 0;
    tickStep = 1;
    displayOpen = false;
    framesPresented = 0;
    injected.clear();
    presentHook = nullptr;
}

void SetTicks(DWORD start, DWORD step)
{
    nextTick = start;
    tickStep = step;
}

DWORD PeekTicks()
{
    return nextTick;
}

void InjectMessage(std::uint32_t frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    injected.push_back({frame, message, wParam, lParam});
}

void SetPresentHook(std::function<void(const Frame&)> hook)
{
    presentHook = std::move(hook);
}

std::uint32_t FramesPresented()
{
    return framesPresented;
}

bool DisplayOpen()
{
    return displayOpen;
}

} // namespace compat

namespace backend {

bool OpenDisplay()
{
    compat::displayOpen = true;
    return true;
}

void CloseDisplay()
{
    compat::displayOpen = false;
}

void Present(const BYTE* pixels, int width, int height, LONG pitch, const PALETTEENTRY* palette)
{
    compat::Frame frame{compat::framesPresented, pixels, width, height, pitch, palette};
    ++compat::framesPresented;
    if (compat::presentHook)
        compat::presentHook(frame);
}

void PumpInput()
{
    auto& injected = compat::injected;
    auto isDue = [](const compat::InjectedMessage& m) { return m.frame <= compat::framesPresented; };
    // Most calls find nothing due; they return before the partition, which takes a buffer.
    if (std::none_of(injected.begin(), injected.end(), isDue))
        return;
    // Everything due leaves the list before it is posted: earlier frames first, and in the order given within a frame.
    auto due = std::stable_partition(injected.begin(), injected.end(), isDue);
    std::vector<compat::InjectedMessage> ready(injected.begin(), due);
    injected.erase(injected.begin(), due);
    std::stable_sort(ready.begin(), ready.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    for (const auto& m : ready)
        compat::PostInputMessage(m.message, m.wParam, m.lParam);
}

DWORD Ticks()
{
    DWORD now = compat::nextTick;
    compat::nextTick += compat::tickStep;
    return now;
}

void ShowMessageBox(const char*, const char*) { }

void ShowPointer(bool) { }

} // namespace backend
