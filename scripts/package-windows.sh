#!/usr/bin/env bash
# Makes the Windows installer, build-windows/Ritmolux-<version>-setup.exe,
# with Debian's NSIS (makensis), from a clean clone on Debian 12, as root:
#
#   scripts/package-windows.sh [--check] [--build-dir DIR] [-DVAR=VALUE ...]  # extra options for cmake
#
# 1. builds the Release configuration of Ritmolux.exe and the VST3 plug-in
#    (scripts/build-windows.sh --release, in build-windows/release);
# 2. gathers the licences: the project's copyright file (every file's
#    licence, the sounds' and fonts' sources), the licence texts it names,
#    the sources' own licence files of the sounds and fonts, and those of
#    the libraries linked into the Windows binaries (packaging/windows/
#    THIRD-PARTY.txt says which);
# 3. runs makensis on packaging/windows/ritmolux.nsi; the version is the
#    project's (CMakeLists.txt, as CMake read it).
#
# --build-dir DIR packages the Windows build in DIR as it is instead of
# building the Release configuration (a debug build is packaged as well, with
# its assertions on).
#
# --check then installs it silently (/S) under Wine in a Wine prefix of its
# own, checks every file, the Start-menu entry and the Add/Remove programs
# entry, starts the installed program on a virtual display until its window
# shows, uninstalls silently and checks that all of it is gone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib.sh
build=$root/build-windows

check=
cmake_args=()
while [ $# -gt 0 ]; do
    case $1 in
        --check) check=1; shift ;;
        --build-dir) release=$(realpath "$2"); given_build=1; shift 2 ;;
        --inside-xvfb) inside_xvfb=1; shift ;;
        *) cmake_args+=("$1"); shift ;;
    esac
done

log() { printf '== %s\n' "$*"; }
fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

release=${release:-$build/release}
stage=$build/installer
version=
setup=

# ---- the check, run inside xvfb-run (see the end) ------------------------------
# Paths of an installation as the Linux side sees them in the Wine prefix.
installed_files() {
    local c=$WINEPREFIX/drive_c
    printf '%s\n' \
        "$c/Program Files/Ritmolux/Ritmolux.exe" \
        "$c/Program Files/Ritmolux/Uninstall.exe" \
        "$c/Program Files/Common Files/VST3/Ritmolux.vst3/Contents/x86_64-win/Ritmolux.vst3" \
        "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Ritmolux.lnk"
    (cd "$stage/licences" && find . -type f | sort | sed "s|^\./|$c/Program Files/Ritmolux/licences/|")
}

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ritmolux'

check_installer() {
    export WINEPREFIX=$build/wine-install WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    local wine c listing
    wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
    c=$WINEPREFIX/drive_c
    # A fresh prefix each time: nothing of an earlier run can pass for
    # what this installer did.
    rm -rf "$WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
    wineserver -w
    trap 'wineserver -k 2>/dev/null || true' EXIT

    log "Installing silently: $(basename "$setup") /S"
    "$wine" "$setup" /S || fail "the installer exited with status $?"
    wineserver -w

    local missing=0 f
    while IFS= read -r f; do
        [ -s "$f" ] || { echo "missing: ${f#"$c/"}" >&2; missing=1; }
    done < <(installed_files)
    [ "$missing" -eq 0 ] || fail "the installation lacks files"
    cmp -s "$c/Program Files/Ritmolux/Ritmolux.exe" "$exe" || fail "the installed Ritmolux.exe is not the one built"
    cmp -s "$c/Program Files/Common Files/VST3/Ritmolux.vst3/Contents/x86_64-win/Ritmolux.vst3" "$plugin" ||
        fail "the installed plug-in is not the one built"

    listing=$(cd "$c" && find "Program Files/Ritmolux" "Program Files/Common Files/VST3/Ritmolux.vst3" \
        "ProgramData/Microsoft/Windows/Start Menu/Programs/Ritmolux.lnk" -type f -printf '%10s  %p\n' | sort -k2)
    log "Installed files (bytes, below C:\\):"
    printf '%s\n' "$listing"

    # The Add/Remove programs entry, and the uninstaller it names.
    local entry
    entry=$("$wine" reg query "$uninstall_key" 2>/dev/null | tr -d '\r') || fail "no Add/Remove programs entry $uninstall_key"
    for value in "DisplayName.*Ritmolux" "DisplayVersion.*$version" "Publisher.*Quendrel" \
        'UninstallString.*C:\\Program Files\\Ritmolux\\Uninstall.exe' 'QuietUninstallString.*/S'; do
        grep -Eq "$value" <<<"$entry" || fail "the Add/Remove programs entry lacks $value: $entry"
    done
    log "Add/Remove programs entry: $(grep -E 'DisplayName|DisplayVersion|QuietUninstallString' <<<"$entry" | tr -s ' ' | tr '\n' ';')"

    # The installed program starts and shows its window.
    local pid window i
    "$wine" "$c/Program Files/Ritmolux/Ritmolux.exe" >"$stage/installed-start.log" 2>&1 &
    pid=$!
    window=
    for i in $(seq 1 90); do
        window=$({ xdotool search --onlyvisible --name '^Ritmolux$' 2>/dev/null || true; } | head -1)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the installed Ritmolux.exe ended before showing a window (see $stage/installed-start.log)"
        sleep 1
    done
    [ -n "$window" ] || fail "the installed Ritmolux.exe showed no window in 90 s"
    log "The installed Ritmolux.exe shows its window after $i s"
    wineserver -k 2>/dev/null || true
    wait "$pid" 2>/dev/null || true

    # The uninstaller copies itself to a temporary folder and runs from
    # there, so the one started returns at once: wait for the prefix's
    # processes instead.
    log "Uninstalling silently: Uninstall.exe /S"
    "$wine" "$c/Program Files/Ritmolux/Uninstall.exe" /S || fail "the uninstaller exited with status $?"
    wineserver -w
    local left=()
    while IFS= read -r f; do
        [ -e "$f" ] && left+=("${f#"$c/"}")
    done < <(installed_files)
    for f in "$c/Program Files/Ritmolux" "$c/Program Files/Common Files/VST3/Ritmolux.vst3"; do
        [ -e "$f" ] && left+=("${f#"$c/"}/")
    done
    [ ${#left[@]} -eq 0 ] || fail "left behind by the uninstaller: ${left[*]}"
    "$wine" reg query "$uninstall_key" >/dev/null 2>&1 && fail "the Add/Remove programs entry is still there"
    log "Uninstalled: no file, folder, shortcut or Add/Remove programs entry left"
}

find_built() {
    exe=$(find "$release/Ritmolux_artefacts" -name Ritmolux.exe -print -quit)
    bundle=$(find "$release/Ritmolux_artefacts" -type d -name Ritmolux.vst3 -path '*/VST3/*' -print -quit)
    plugin=$bundle/Contents/x86_64-win/Ritmolux.vst3
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$release/CMakeCache.txt")
    setup=$build/Ritmolux-$version-setup.exe
    [ -f "$exe" ] && [ -f "$plugin" ] && [ -n "$version" ] || fail "no Release build in $release"
}

if [ -n "${inside_xvfb:-}" ]; then
    find_built
    check_installer
    exit 0
fi

# ---- 1. the Release build -----------------------------------------------------------
install_missing nsis
[ -n "${given_build:-}" ] || scripts/build-windows.sh --release ${cmake_args[@]+"${cmake_args[@]}"}
find_built

# ---- 2. the licences ------------------------------------------------------------------
# The libraries' licence files come from the Debian source packages that
# scripts/build-windows.sh built them from (build-windows/deps/src) and
# from the MinGW packages' copyright files.
source_file() {   # source_file PACKAGE-DIR-GLOB FILE: the file in the unpacked source
    local f
    f=$(find "$build/deps/src" -maxdepth 2 -path "$build/deps/src/$1/$2" -print -quit)
    [ -n "$f" ] || fail "no $2 in the unpacked source $1 (build-windows/deps/src)"
    echo "$f"
}

rm -rf "$stage"
mkdir -p "$stage/licences/sounds-and-fonts" "$stage/licences/libraries"
cp packaging/linux/copyright "$stage/licences/COPYRIGHT.txt"
cp packaging/windows/THIRD-PARTY.txt "$stage/licences/"
# The texts the copyright file refers to by their Debian paths.
for text in GPL-3 CC0-1.0 LGPL-2.1; do
    cp "/usr/share/common-licenses/$text" "$stage/licences/$text.txt"
done
cp Images/licenses/* "$stage/licences/sounds-and-fonts/"
cp "$(source_file 'soundtouch-*' COPYING.TXT)" "$stage/licences/libraries/soundtouch-COPYING.txt"
cp "$(source_file 'libpng1.6-*' LICENSE)" "$stage/licences/libraries/libpng-LICENSE.txt"
cp "$(source_file 'libjpeg-turbo-*' LICENSE.md)" "$stage/licences/libraries/libjpeg-turbo-LICENSE.md"
cp "$(source_file 'libjpeg-turbo-*' README.ijg)" "$stage/licences/libraries/libjpeg-turbo-README.ijg.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/licences/libraries/zlib-copyright.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licences/libraries/mingw-w64-runtime-copyright.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/libraries/gcc-runtime-copyright.txt"

# ---- 3. the installer -------------------------------------------------------------------
icon=$(find "$release/Ritmolux_artefacts" -name icon.ico -print -quit)
[ -n "$icon" ] || fail "no icon.ico generated in $release (JUCE's juceaide makes it from packaging/windows/*.png)"
installed_kib=$(du -skc "$exe" "$bundle" "$stage/licences" | tail -1 | cut -f1)
rm -f "$setup"
log "makensis: Ritmolux $version"
makensis -V2 -INPUTCHARSET UTF8 \
    -DVERSION="$version" -DEXE="$exe" -DVST3="$bundle" -DLICENCES="$stage/licences" \
    -DICON="$icon" -DOUTFILE="$setup" -DINSTALLED_KIB="$installed_kib" \
    packaging/windows/ritmolux.nsi
[ -s "$setup" ] || fail "makensis wrote no $setup"
log "Built $setup ($(stat -c %s "$setup") bytes; Ritmolux.exe $(stat -c %s "$exe"), plug-in $(stat -c %s "$plugin") bytes)"

if [ -n "$check" ]; then
    install_missing xvfb xauth xdotool
    start=$SECONDS
    xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside-xvfb --build-dir "$release" || fail "installer check"
    log "Installer check passed in $((SECONDS - start)) s"
fi
