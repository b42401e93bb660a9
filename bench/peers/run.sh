#!/usr/bin/env bash
# Compares what ritmolux-render costs with the offline percussion players in
# Debian's archive, on the same one-minute groove, and adds the Google
# Benchmark figures and the standalone app's memory at rest.
#
#   bench/peers/run.sh [--runs N] [--no-build]
#
# Installs what it needs (Debian packages, as root or through sudo), builds a
# Release ritmolux-render, ritmolux_bench and standalone app into
# build-release/ (RITMOLUX_BENCH_BUILD overrides), renders into
# /tmp/ritmolux-peers (RITMOLUX_BENCH_WORK overrides) and prints the report,
# also saved there as report.txt. Exits non-zero when a program's output
# fails its check; the report still comes out whole.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${RITMOLUX_BENCH_BUILD:-$repo/build-release}
work=${RITMOLUX_BENCH_WORK:-/tmp/ritmolux-peers}
runs=3
do_build=1

while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --no-build) do_build=0; shift ;;
        -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
        *) echo "run.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done

# The build's own packages, then the peers and the tools that check them.
"$repo/scripts/setup.sh"
packages=(hydrogen drumgizmo fluidsynth fluid-soundfont-gm timidity sox time python3 xvfb xauth)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The kit's recordings are both embedded in the build and read by the peers'
# kits, so the real set is needed, not stand-ins.
images="$repo/Images"
if [ "$(find "$images" -maxdepth 1 -type f | wc -l)" -lt 88 ]; then
    echo "run.sh: $images does not hold the 88 resource files yet" >&2
    exit 1
fi

if [ "$do_build" = 1 ]; then
    export CCACHE_BASEDIR="$repo" CCACHE_NOHASHDIR=1
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DRITMOLUX_IMAGES_DIR="$images" \
        -DRITMOLUX_BUILD_TESTS=OFF -DRITMOLUX_BUILD_BENCHMARKS=ON >/dev/null
    # Two cores are shared with other developers: build gently.
    nice -n 10 cmake --build "$build" -j2 --target ritmolux-render ritmolux_bench Ritmolux_Standalone
fi

exec python3 -B "$here/compare.py" --build "$build" --samples "$images" --work "$work" --runs "$runs"
