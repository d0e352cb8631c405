// Under the sanitizers, Mesa's driver stays loaded in the presenter's tests until the leak check at exit, so that what
// it leaves behind is named by its library (see ProgramEnvironment).
#include <dlfcn.h>

#ifdef ZU5_KEEP_LOADED
namespace {
const bool mesaKept = dlopen(ZU5_KEEP_LOADED, RTLD_NOW | RTLD_NODELETE) != nullptr;
}
#endif
