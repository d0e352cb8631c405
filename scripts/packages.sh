#!/usr/bin/env bash
# The Debian packages ZU5 needs, and their install (with sudo when not root). Sourced by the scripts beside it, or run
# as a command (below).

# Building and running zu5 on Linux: scripts/run installs these alone.
zu5_run_packages=(
  make cmake g++ libwayland-bin
  libsdl2-dev libx11-dev libxrandr-dev libxinerama-dev libxext-dev libxrender-dev libwayland-dev libxkbcommon-dev
)

# The rest of the optimized build (the idle watcher, zu5-frames, the picture maker, the benchmarks) and its Debian
# packages (cpack's DEB generator runs file and dpkg-shlibdeps): `scripts/packages.sh release` installs these beside
# the run's.
zu5_release_packages=(
  pkg-config file dpkg-dev
  libsystemd-dev libxss-dev
  libpng-dev libgif-dev libfreetype-dev fonts-dejavu-core libbenchmark-dev
)

# Every test and the Windows build: scripts/test installs these beside the release build's.
zu5_test_packages=(
  googletest libgtest-dev libgmock-dev
  xscreensaver xscreensaver-data lintian groff-base binutils
  xbindkeys xautolock swayidle
  g++-mingw-w64-i686 mingw-w64-tools
  clang libclang-rt-14-dev
  # The test programs link with it: several times faster than the system's linker on their debug information.
  lld
  xvfb xdotool x11-apps xfonts-base x11-xserver-utils
  openbox xfwm4 xfconf dbus-daemon xserver-xorg-core xserver-xorg-video-dummy
  sway xwayland wayvnc grim wtype libvncserver-dev
  # What GNOME and KDE desktops bring that changes zu5's paths: the dialog program SDL falls back on for its message
  # box, and the session bus that libdbus starts through the X server where none runs.
  zenity dbus-x11
  mutter kwin-wayland kwin-x11 plasma-wayland-protocols libglib2.0-dev
  wine wine32:i386
  # Wine's own X drivers load these at run time: without them it cannot change the display mode or read the monitors.
  libxrandr2:i386 libxinerama1:i386 libxrender1:i386 libxi6:i386 libxcursor1:i386 libxfixes3:i386 libxxf86vm1:i386
  libxcomposite1:i386
  icoutils
)

# The arm64 cross build, its libraries (multiarch, beside the build machine's own) and the emulator that runs its
# tests: scripts/test-arm64 installs these beside the test's.
zu5_arm64_packages=(
  g++-aarch64-linux-gnu qemu-user
  libsdl2-dev:arm64 libx11-dev:arm64 libxrandr-dev:arm64 libxinerama-dev:arm64 libxext-dev:arm64
  libxrender-dev:arm64 libwayland-dev:arm64
  libxkbcommon-dev:arm64 libsystemd-dev:arm64 libxss-dev:arm64 libpng-dev:arm64 libgif-dev:arm64 libfreetype-dev:arm64 libgtest-dev:arm64
  libgmock-dev:arm64
)

# install_missing_packages PACKAGE...: installs those of PACKAGE... that are not installed yet.
install_missing_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  if [ ${#sudo[@]} -gt 0 ] && ! command -v sudo >/dev/null; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Installing them needs root, and sudo is not installed: as root, run scripts/packages.sh run (to run zu5)" \
      "or scripts/packages.sh test (to test it), or install sudo; then this command again." >&2
    return 1
  fi
  echo "Installing missing packages: ${missing[*]}"
  # Packages of other architectures (i386: the Wine that runs zu5.scr; arm64: the cross build's libraries) need that
  # architecture known to dpkg before apt's update.
  local arch
  for arch in i386 arm64; do
    if printf '%s\n' "${missing[@]}" | grep -q ":$arch\$" && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      "${sudo[@]}" dpkg --add-architecture "$arch"
    fi
  done
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends \
    "${missing[@]}"
}

# Run as a command, `scripts/packages.sh run|release|test|arm64` installs what that needs (each includes those before
# it, arm64 the test's).
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  case "${1:-}" in
    run) install_missing_packages "${zu5_run_packages[@]}" ;;
    release) install_missing_packages "${zu5_run_packages[@]}" "${zu5_release_packages[@]}" ;;
    test) install_missing_packages "${zu5_run_packages[@]}" "${zu5_release_packages[@]}" "${zu5_test_packages[@]}" ;;
    arm64)
      install_missing_packages "${zu5_run_packages[@]}" "${zu5_release_packages[@]}" "${zu5_test_packages[@]}" \
        "${zu5_arm64_packages[@]}"
      ;;
    *)
      echo "usage: scripts/packages.sh run|release|test|arm64" >&2
      exit 2
      ;;
  esac
fi
