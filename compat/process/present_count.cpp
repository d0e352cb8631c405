// The opt-in present count: read from outside, so the program's own sources stay as they are.
#include "compat/process/present_count.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace process {

namespace {

unsigned long presents = 0;
bool checked = false;
timespec first {};
timespec last {};

void Report()
{
    const double seconds = static_cast<double>(last.tv_sec - first.tv_sec) + (last.tv_nsec - first.tv_nsec) / 1e9;
    std::fprintf(stderr, "zu5: %lu frames presented in %.3f s\n", presents, seconds);
}

} // namespace

void CountPresent()
{
    if (!checked) {
        checked = true;
        if (std::getenv("ZU5_COUNT_PRESENTS") != nullptr)
            std::atexit(Report);
        clock_gettime(CLOCK_MONOTONIC, &first);
    }
    clock_gettime(CLOCK_MONOTONIC, &last);
    ++presents;
}

} // namespace process
