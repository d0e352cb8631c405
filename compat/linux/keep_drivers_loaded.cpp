// In the sanitized build only: Mesa's driver and EGL stay loaded until the leak check at exit, so that what they leave
// behind is named by its library, as the leak suppressions name it, rather than reported from an unknown module.
#include <dlfcn.h>

namespace {

const char* const drivers[] = { ZU5_KEPT_DRIVERS nullptr };

const bool driversKept = [] {
    bool kept = true;
    for (const char* const* driver = drivers; *driver != nullptr; ++driver)
        kept = dlopen(*driver, RTLD_NOW | RTLD_NODELETE) != nullptr && kept;
    return kept;
}();

} // namespace
