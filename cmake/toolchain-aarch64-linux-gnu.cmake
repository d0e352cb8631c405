# Cross-builds the Linux program, its tools and the tests that need no display for arm64, with Debian's cross
# compiler and the arm64 libraries installed beside the build machine's own (multiarch); qemu-user runs the results.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${triple})
set(PKG_CONFIG_EXECUTABLE ${triple}-pkg-config CACHE FILEPATH "pkg-config for the arm64 libraries")
# Programs come from the build machine, libraries and headers from the arm64 ones (and the headers they share).
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# The arm64 loader and libraries stand where multiarch puts them, so qemu needs no root of its own.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
