# Sourced by ./run and ./test: installs the Debian packages this project needs, only those missing.
RORU_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-serialport-dev qt6-multimedia-dev qt6-qpa-plugins libgl-dev
    fonts-noto-cjk xvfb xauth
    libsndfile1-dev
)
# Only ./test installs these: the sound suites start their own audio server
# and record it (./run leaves the desktop's own sound server alone), the
# format check compares the sources with .clang-format, the save suites set
# and read files' ACLs with setfacl and getfacl, and the benchmarks are built
# and run once with the tests.
RORU_TEST_PACKAGES=(pulseaudio pulseaudio-utils clang-format acl libbenchmark-dev)

roru_install_missing() {
    local missing=()
    local p
    for p in "${RORU_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing Debian packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
