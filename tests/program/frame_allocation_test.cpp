// Nothing is allocated on the frame path: the real program on the headless back end after start-up, through
// ordinary frames and transitions, and the SDL2 presenter's conversion, counted by a replaced operator new.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "compat/memory_backend.h"
#include "compat/sdl/present/present_conversion.h"
#include "tests/compat/compat_test_support.h"

namespace {

bool counting = false;
long allocations = 0;

void* Allocate(std::size_t size)
{
    if (counting)
        ++allocations;
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

// The nothrow forms too, so that every block the runtime hands out comes from the same allocator that frees it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

// Counted from a frame well after start-up to one past the second transition's end, so both kinds of frame and the
// change between them are covered.
constexpr std::uint32_t firstCounted = 5;
constexpr std::uint32_t lastCounted = 1480;

TEST(FramePath, AllocatesNothingAfterStartUp)
{
    compat::Reset();
    compat::SetTicks(1, 1);
    compat::InjectMessage(lastCounted + 1, WM_KEYDOWN, 'A', 0);
    std::uint32_t shown = 0;
    compat::SetPresentHook([&shown](const compat::Frame& frame) {
        shown = frame.number;
        counting = frame.number >= firstCounted && frame.number < lastCounted;
    });
    std::string arguments = "/s";
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, arguments.data(), SW_SHOWDEFAULT);
    counting = false;
    compat::Reset();
    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(shown, lastCounted);
    EXPECT_EQ(allocations, 0);
}

// Unchanged, moved and repainted pictures, under one palette and then another.
TEST(FramePath, PresentConversionAllocatesNothing)
{
    sdl::PresentConversion conversion(640, 480);
    std::vector<BYTE> picture(700 * 480, 3);
    std::vector<PALETTEENTRY> palettes(512);
    for (int i = 0; i < 512; ++i)
        palettes[i] = { static_cast<BYTE>(i), static_cast<BYTE>(i / 2), static_cast<BYTE>(i / 3), 0 };
    allocations = 0;
    counting = true;
    for (int step = 0; step < 8; ++step) {
        picture[(step * 97) % picture.size()] = static_cast<BYTE>(step);
        conversion.Update(picture.data(), 700, &palettes[(step / 4) * 256]);
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
}

// Copies within one surface, which must read their source before writing, in every direction, keyed and not.
TEST(FramePath, CopyWithinOneSurfaceAllocatesNothing)
{
    compat::Reset();
    LPDIRECTDRAW2 directDraw = MakeDirectDraw();
    LPDIRECTDRAWSURFACE3 surface = MakeOffscreen(directDraw, 64, 16);
    DDCOLORKEY key = { 5, 9 };
    ASSERT_EQ(surface->SetColorKey(DDCKEY_SRCBLT | DDCKEY_COLORSPACE, &key), DD_OK);
    allocations = 0;
    counting = true;
    for (DWORD flags : { DWORD { 0 }, DWORD { DDBLTFAST_SRCCOLORKEY } }) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                RECT from = { 4, 4, 60, 12 };
                surface->BltFast(4 + dx, 4 + dy, surface, &from, flags);
            }
        }
    }
    counting = false;
    compat::Reset();
    EXPECT_EQ(allocations, 0);
}

} // namespace
