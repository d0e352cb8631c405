// The output manager's interfaces as wayland-scanner writes them, built as C++: the header's declarations first, so
// that the interfaces keep the external C linkage the header gives them.
#include "output-heads-client-protocol.h"

// Its hidden visibility, meant for C, does not apply to what the header declared already.
#pragma GCC diagnostic ignored "-Wattributes"
#include "output-heads-protocol.c"
