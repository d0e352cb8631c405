// The opt-in present count: read from outside, so the program's own sources stay as they are.
#include "compat/sdl/present_count.h"

#include <cstdio>
#include <cstdlib>

namespace sdl {

namespace {

unsigned long presents = 0;
bool checked = false;

void Report()
{
    std::fprintf(stderr, "zu5: %lu frames presented\n", presents);
}

} // namespace

void CountPresent()
{
    if (!checked) {
        checked = true;
        if (std::getenv("ZU5_COUNT_PRESENTS") != nullptr)
            std::atexit(Report);
    }
    ++presents;
}

} // namespace sdl
