# Sourced by scripts/play and scripts/test: installs the Debian packages the project needs when
# any is missing.
ZN_PACKAGES="build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev \
libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev libx11-dev libxdamage-dev libpng-dev zlib1g-dev libvorbis-dev libogg-dev \
unifont xvfb xauth xfonts-base x11-utils xdotool libgl1-mesa-dri libglx-mesa0 libegl1 libegl-mesa0 mesa-utils \
libgl-dev dpkg-dev file desktop-file-utils lintian"

zn_install_deps() {
    local missing=""
    for p in $ZN_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
}

# ZN_JOBS, when set, bounds the jobs of builds and test runs (several builds on one machine).
zn_jobs() { echo "${ZN_JOBS:-$(nproc 2>/dev/null || echo 4)}"; }

# Configure and build one build folder: zn_build DIR [cmake options...]. The options are applied
# to a folder configured before too; those not given keep the values it has. With ZN_TARGETS set,
# only those targets (and what they need) are built.
zn_build() {
    local dir="$1"
    shift
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja "$@" || return 1
    elif [ $# -gt 0 ]; then
        cmake -S . -B "$dir" "$@" >/dev/null || return 1
    fi
    # shellcheck disable=SC2086
    cmake --build "$dir" -j "$(zn_jobs)" ${ZN_TARGETS:+--target $ZN_TARGETS}
}
