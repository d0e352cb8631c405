# The Debian packages ZU5 needs, and their install (with sudo when not root). Sourced by the scripts beside it.

# Building and running zu5 on Linux: scripts/run installs these alone.
zu5_run_packages=(
  make cmake g++
  libsdl2-dev libx11-dev libxrandr-dev libxinerama-dev libwayland-dev libxkbcommon-dev
)

# The rest of the optimized build (zu5-frames, the picture maker, the benchmarks), the Debian packages and every test:
# scripts/test installs these beside the run's.
zu5_test_packages=(
  pkg-config file
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev fonts-dejavu-core libpng-dev libgif-dev
  xscreensaver xscreensaver-data dpkg-dev lintian groff-base binutils
  g++-mingw-w64-i686 mingw-w64-tools
  clang libclang-rt-14-dev
  xvfb xdotool x11-apps xfonts-base x11-xserver-utils
  openbox xfwm4 xfconf dbus-daemon xserver-xorg-core xserver-xorg-video-dummy
  sway xwayland wayvnc grim wtype
  mutter kwin-wayland kwin-x11 plasma-wayland-protocols libglib2.0-dev
  wine wine32:i386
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
  echo "Installing missing packages: ${missing[*]}"
  # 32-bit packages (the Wine that runs zu5.scr) come from the i386 architecture, which apt must know before its update.
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}
