# Shared by the project's scripts: source it, do not run it.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# How many compilers and tests run at once; KORVELIN_JOBS lowers it on a shared machine.
jobs=${KORVELIN_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Installs the Debian packages that are missing. As root it installs them; otherwise it prints
# the command to run and stops, so nothing half-built follows.
require_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]}" >&2
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

build_packages=(cmake ccache g++ make pkgconf qt6-base-dev qt6-base-private-dev libwayland-dev libpulse-dev fonts-liberation libfontconfig-dev libxcb1-dev)

# configure_and_build PRESET [cmake options...]: configures build/PRESET with the preset of that
# name in CMakePresets.json, and the options given, and builds what its build preset names.
# Where ccache is installed every compiler runs through it, with paths taken relative to the
# checkout, so that a rebuild, another preset's build of the same file or a fresh clone of the
# same sources compiles only what changed.
configure_and_build() {
    local preset=$1
    shift
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    (cd "$repo_root" && export CCACHE_BASEDIR=$repo_root CCACHE_NOHASHDIR=true &&
        cmake --preset "$preset" "${launcher[@]}" "$@" >/dev/null &&
        cmake --build --preset "$preset" -j "$jobs")
}
