#include "tests/linux/tested_program.h"

#include <cstdlib>

namespace {

// The test run's zu5, where it names one.
const char* Named()
{
    const char* path = std::getenv("ZU5_PROGRAM");
    return path != nullptr && *path != '\0' ? path : nullptr;
}

// One of what the test run says of the zu5 it names.
std::string Said(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr ? value : "";
}

} // namespace

const std::string& Zu5Program()
{
    static const std::string path = Named() != nullptr ? Named() : ZU5_BUILT_PROGRAM;
    return path;
}

bool Zu5Sanitized()
{
    static const bool sanitized = Named() != nullptr ? Said("ZU5_PROGRAM_SANITIZED") == "1" : ZU5_BUILT_SANITIZED;
    return sanitized;
}

const std::string& Zu5Preload()
{
    static const std::string preload = Named() != nullptr ? Said("ZU5_PROGRAM_PRELOAD") : ZU5_BUILT_PRELOAD;
    return preload;
}
