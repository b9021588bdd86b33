# Shared by scripts/run and scripts/test: install what is missing, configure and build.
# Sourced, not run.

MARDEL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MARDEL_BUILD="${MARDEL_BUILD_DIR:-$MARDEL_ROOT/build}"

# Debian packages the build, the application and the tests need.
MARDEL_BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libsqlite3-dev zlib1g-dev libicu-dev libcurl4-openssl-dev libsecret-1-dev libssl-dev
  iso-codes
)
MARDEL_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  dbus dbus-daemon dbus-bin gnome-keyring openssl
  desktop-file-utils appstream shared-mime-info
)
# The fuzz targets (scripts/fuzz) are built with clang and its libFuzzer runtime.
MARDEL_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "error: need root or sudo to run: $*" >&2
    return 1
  fi
}

install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    say "All ${#@} required Debian packages are installed"
    return 0
  fi
  say "Installing missing Debian packages: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build_mardel() {
  local build_type="${1:-Release}"
  shift || true
  say "Configuring ($build_type) in $MARDEL_BUILD"
  local launcher=()
  # A compiler cache, where one is installed, makes rebuilds after a fresh clone quick.
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$MARDEL_ROOT" -B "$MARDEL_BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${launcher[@]}" "$@"
  say "Building with $(nproc) jobs"
  cmake --build "$MARDEL_BUILD" -j"$(nproc)"
}
