# Installs the Debian packages the build and the tests need, with sudo when not root.
# Sourced by the scripts beside it.

zu5_packages=(
  cmake g++ pkg-config file
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev fonts-dejavu-core libpng-dev libgif-dev
  libsdl2-dev libx11-dev
  g++-mingw-w64-i686 mingw-w64-tools
  xvfb xdotool x11-apps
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
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}
