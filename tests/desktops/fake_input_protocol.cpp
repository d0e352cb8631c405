// The fake-input protocol's interfaces as wayland-scanner writes them, built as C++: the header's declarations first,
// so that the interfaces keep the external C linkage the header gives them.
#include "fake-input-client-protocol.h"

// Its hidden visibility, meant for C, does not apply to what the header declared already.
#pragma GCC diagnostic ignored "-Wattributes"
#include "fake-input-protocol.c"
