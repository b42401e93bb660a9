#!/usr/bin/env bash
# Builds the Debian package of Ritmolux from a clean clone on Debian 12, as root:
#
#   scripts/package.sh [--check] [-DVAR=VALUE ...]     # extra options for cmake
#
# 1. installs the Debian packages it needs (the build's, scripts/setup.sh,
#    and dpkg-dev, desktop-file-utils, appstream; debootstrap for --check);
# 2. configures a Release build in build-package/ (no tests, no benchmarks)
#    and builds it;
# 3. validates the desktop entry (desktop-file-validate) and the AppStream
#    metainfo (appstreamcli validate --no-net);
# 4. makes build-package/ritmolux_<version>_amd64.deb with CPack and checks
#    that it holds exactly the files of packaging/linux/package-files.txt;
#    prints its size, dependencies and file list.
#
# --check then installs the package in a fresh Debian 12 chroot (minbase
# debootstrap, kept under ~/.cache/ritmolux-package and copied for each run;
# it needs network access to Debian's archive only) with
# "apt-get install ./ritmolux_*.deb", and there runs ritmolux-render,
# lv2ls (which must find the plug-in's URI) and the desktop entry's command
# under Xvfb until its window appears.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-package
jobs=${JOBS:-$(nproc)}
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR=1

check=
cmake_args=()
for arg in "$@"; do
    case $arg in
        --check) check=1 ;;
        -D*) cmake_args+=("$arg") ;;
        *) echo "usage: scripts/package.sh [--check] [-DVAR=VALUE ...]" >&2; exit 2 ;;
    esac
done

log() { printf '== %s\n' "$*"; }
fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

# debootstrap, mount and chroot need root itself, not sudo per command.
[ -z "$check" ] || [ "$(id -u)" -eq 0 ] || fail "--check must run as root"

. scripts/lib.sh

# ---- 1. Debian packages ---------------------------------------------------
install_packages() {
    scripts/setup.sh
    local packages=(dpkg-dev desktop-file-utils appstream)
    [ -n "$check" ] && packages+=(debootstrap)
    install_missing "${packages[@]}"
}

# ---- 2. the Release build ----------------------------------------------------
# The hardening Debian builds its own packages with (dpkg-buildflags),
# without its -Werror=format-security: warnings in JUCE's sources are not
# ours to turn into errors.
harden="-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection"
link="-Wl,-z,relro -Wl,-z,now"

build_release() {
    log "Building (Release) in $build"
    mkdir -p "$build"
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS="$harden" -DCMAKE_CXX_FLAGS="$harden" -DCMAKE_EXE_LINKER_FLAGS="$link" \
        -DCMAKE_SHARED_LINKER_FLAGS="$link" -DCMAKE_MODULE_LINKER_FLAGS="$link" \
        -DRITMOLUX_BUILD_TESTS=OFF -DRITMOLUX_BUILD_BENCHMARKS=OFF "${cmake_args[@]}" >"$build/configure.log" 2>&1 ||
        { cat "$build/configure.log"; fail "cmake configure"; }
    nice -n 10 cmake --build "$build" -j"$jobs"
}

# ---- 3. desktop files ------------------------------------------------------------
validate_metadata() {
    log "Validating the desktop entry and the AppStream metainfo"
    desktop-file-validate packaging/linux/com.quendrel.ritmolux.desktop
    appstreamcli validate --no-net "$build/com.quendrel.ritmolux.metainfo.xml"
}

# ---- 4. the package -----------------------------------------------------------------
make_package() {
    log "Packing"
    rm -f "$build"/ritmolux_*.deb
    (cd "$build" && cpack -G DEB -C Release >cpack.log 2>&1) || { cat "$build/cpack.log"; fail "cpack"; }
    deb=$(ls "$build"/ritmolux_*_amd64.deb)

    # The files, as installed (no folders), against the list the tests use.
    diff -u <(grep '^/' packaging/linux/package-files.txt | sort) \
        <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' | sort) ||
        fail "the package's files differ from packaging/linux/package-files.txt (- listed, + packed)"

    log "$(basename "$deb"): $(stat -c %s "$deb") bytes, $(dpkg-deb -f "$deb" Installed-Size) KiB installed"
    dpkg-deb -f "$deb" Package Version Architecture Depends Recommends Suggests
    dpkg-deb -c "$deb" | awk '$6 !~ /\/$/ { printf "%10d  %s\n", $3, substr($6, 2) }'
}

# ---- --check: a fresh Debian 12 ------------------------------------------------------
chroot_root=
cleanup_chroot() {
    [ -n "$chroot_root" ] || return 0
    local m
    for m in var/cache/apt/archives dev/pts dev proc sys; do umount -l "$chroot_root/$m" 2>/dev/null || true; done
    rm -rf --one-file-system "$chroot_root"
}

check_in_chroot() {
    local cache=${RITMOLUX_CHROOT_CACHE:-$HOME/.cache/ritmolux-package}
    local base=$cache/bookworm mirror
    mirror=$(grep -h '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{ print $2 }' |
        grep -v security | head -1 || true)
    [ -n "$mirror" ] || mirror=$(sed -n 's/^deb[[:space:]]\+\(http[^[:space:]]*\).*/\1/p' \
        /etc/apt/sources.list 2>/dev/null | grep -v security | head -1 || true)
    [ -n "$mirror" ] || fail "no Debian mirror in the apt sources"

    mkdir -p "$cache"
    if [ ! -f "$base/.ready" ]; then
        log "Making a minimal Debian 12 in $base (debootstrap from $mirror)"
        rm -rf "$base"
        debootstrap --variant=minbase bookworm "$base" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
            { tail -20 "$cache/debootstrap.log"; fail "debootstrap"; }
        touch "$base/.ready"
    fi

    chroot_root=$(mktemp -d "$cache/run.XXXX")
    trap cleanup_chroot EXIT
    cp -a "$base/." "$chroot_root/"
    cp /etc/resolv.conf "$chroot_root/etc/resolv.conf"
    local m
    for m in proc sys dev dev/pts; do mount --bind "/$m" "$chroot_root/$m"; done
    # Downloaded .debs are kept between runs, so a second check fetches little.
    mkdir -p "$cache/archives/partial"
    mount --bind "$cache/archives" "$chroot_root/var/cache/apt/archives"
    cp "$deb" "$chroot_root/tmp/"

    log "Installing $(basename "$deb") in a fresh Debian 12 and starting it"
    chroot "$chroot_root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        DEB="/tmp/$(basename "$deb")" bash -euo pipefail <<'EOF' || fail "the check in the chroot"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/dev/null
# The package alone, as a user installs it; its Depends must be enough (no
# Recommends, so nothing else can hide a missing one).
apt-get install -y -q --no-install-recommends "$DEB" >/tmp/install.log ||
    { cat /tmp/install.log; exit 1; }
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' ritmolux)," \
     "$(grep -c '^Setting up' /tmp/install.log) packages set up"

# The tools of the check itself, installed afterwards.
apt-get install -y -q --no-install-recommends lilv-utils xvfb xauth x11-utils >/dev/null

ritmolux-render --version >/tmp/probe.txt
head -1 /tmp/probe.txt
ritmolux-render -q -o /tmp/hit.wav --entry kit --hit 1 --seconds 1
test "$(stat -c %s /tmp/hit.wav)" -gt 44100
echo "ritmolux-render: wrote $(stat -c %s /tmp/hit.wav) bytes"

lv2ls | grep -Fx urn:quendrel:ritmolux
for page in ritmolux ritmolux-render; do
    zcat "/usr/share/man/man1/$page.1.gz" | grep -q '^\.TH '
done

# The desktop entry's command, on a virtual display, until its window shows.
command=$(sed -n 's/^Exec=//p' /usr/share/applications/com.quendrel.ritmolux.desktop)
cat >/tmp/window.sh <<SCRIPT
$command &
pid=\$!
for i in \$(seq 120); do
    if xwininfo -root -tree | grep -q '"Ritmolux"'; then
        xwininfo -root -tree | grep '"Ritmolux"' | head -1
        kill \$pid
        wait \$pid 2>/dev/null || true
        exit 0
    fi
    kill -0 \$pid 2>/dev/null || { echo "$command exited before its window appeared"; exit 1; }
    sleep 0.5
done
echo "no window after 60 s"
kill \$pid
exit 1
SCRIPT
xvfb-run -a -s '-screen 0 1280x800x24' bash /tmp/window.sh
echo "window: '$command' opened its window"
EOF
    log "Fresh Debian 12: the package installs, ritmolux-render runs, lv2ls finds the plug-in, the window appears"
}

start=$SECONDS
install_packages
build_release
validate_metadata
make_package
[ -n "$check" ] && check_in_chroot
log "Done in $((SECONDS - start)) s"
