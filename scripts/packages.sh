# Installs the Debian packages the build and the tests need, with sudo when not root.
# Sourced by the scripts beside it.

zu5_packages=(
  make cmake g++ pkg-config file
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev fonts-dejavu-core libpng-dev libgif-dev
  libsdl2-dev libx11-dev libxrandr-dev libxinerama-dev
  xscreensaver xscreensaver-data dpkg-dev
  g++-mingw-w64-i686 mingw-w64-tools
  xvfb xdotool x11-apps xfonts-base x11-xserver-utils
  openbox xfwm4 xfconf dbus-daemon xserver-xorg-core xserver-xorg-video-dummy
  libwayland-dev libxkbcommon-dev sway xwayland wayvnc grim wtype
  wine wine32:i386
)

install_missing_packages() {
  local missing=() pkg
  for pkg in "${zu5_packages[@]}" "$@"; do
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
