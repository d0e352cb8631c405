// kwin's output device and output management protocols' interfaces as wayland-scanner writes them, built as C++: the
// headers' declarations first, so that the interfaces keep the external C linkage the headers give them.
#include "kde-output-device-v2-client-protocol.h"
#include "kde-output-management-v2-client-protocol.h"

// Their hidden visibility, meant for C, does not apply to what the headers declared already.
#pragma GCC diagnostic ignored "-Wattributes"
#include "kde-output-device-v2-protocol.c"
#include "kde-output-management-v2-protocol.c"
