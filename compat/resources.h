// The program's bitmap resources as the build embeds them, and the table that FindResourceA searches.
#ifndef ZU5_COMPAT_RESOURCES_H
#define ZU5_COMPAT_RESOURCES_H

#include <cstddef>

namespace compat {

// One resource as the build embeds it: its name in upper case ("#n" for a number) and its bytes.
struct EmbeddedResource {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};

struct EmbeddedTable {
    const EmbeddedResource* entries;
    std::size_t count;
};

// The resources generated from the program's resource script; defined by the resources library linked in.
EmbeddedTable EmbeddedResources();
// Back to the embedded resources.
void ResetResources();

} // namespace compat

#endif
