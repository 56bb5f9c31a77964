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

# How long an install waits for another one (an unattended upgrade, a second
# ./test) to let go of the package manager before it gives up.
RORU_LOCK_WAIT_SECONDS=300

# apt-get's own lock wait covers the dpkg locks an install takes, but not the
# lock on the package lists that an update takes: that one is tried again here
# while the update fails on it, and any other failure ends at once.
roru_apt_update() {
    local sudo="$1" out waited=0
    while ! out="$($sudo apt-get update -qq 2>&1)"; do
        if [[ "$out" != *lists/lock* ]] || [ "$waited" -ge "$RORU_LOCK_WAIT_SECONDS" ]; then
            printf '%s\n' "$out" >&2
            return 1
        fi
        echo "Another install holds the package lists: waiting for it" \
            "($waited of $RORU_LOCK_WAIT_SECONDS seconds)."
        sleep 10
        waited=$((waited + 10))
    done
    [ -z "$out" ] || printf '%s\n' "$out" >&2
}

roru_install_missing() {
    local missing=()
    local p
    for p in "${RORU_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    # Nothing missing runs no apt command, so it needs no lock either.
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing Debian packages: ${missing[*]}"
    echo "If another install is running, this waits for it to finish" \
        "(at most $((RORU_LOCK_WAIT_SECONDS / 60)) minutes)."
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    roru_apt_update "$sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout="$RORU_LOCK_WAIT_SECONDS" \
        install -y -qq --no-install-recommends "${missing[@]}"
}
