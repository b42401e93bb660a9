#!/usr/bin/env bash
# Cross-builds Ritmolux.exe, the VST3 plug-in and the unit test suite for
# 64-bit Windows with Debian's MinGW-w64, from a clean clone on Debian 12, as
# root:
#
#   scripts/build-windows.sh [--release] [-DVAR=VALUE ...]  # extra options for cmake
#
# 1. installs the Debian packages it needs (MinGW-w64, Wine, ...);
# 2. builds the libraries Windows lacks as static libraries for the target,
#    into build-windows/prefix: SoundTouch, libpng and libjpeg from Debian's
#    own source packages (apt-get source), GoogleTest from Debian's
#    /usr/src/googletest; zlib comes from libz-mingw-w64-dev. This happens
#    once: later runs reuse the prefix (delete it to rebuild the libraries);
# 3. configures build-windows with cmake/mingw-w64-x86_64.cmake and builds
#    the Standalone program, the VST3 plug-in, ritmolux_tests and the VST3
#    host check ritmolux_vst3_check.
#
# Result: build-windows/Ritmolux_artefacts/<config>/Standalone/Ritmolux.exe
# and .../VST3/Ritmolux.vst3 (the bundle: Contents/x86_64-win/Ritmolux.vst3),
# both self-contained: they import system DLLs only.
# scripts/check-windows.sh runs them and the tests under Wine.
#
# --release builds the Release configuration of the program and the plug-in
# alone (no tests) in build-windows/release instead, as the installer ships
# them (scripts/package-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=$root/build-windows
prefix=$build/prefix
release=
cmake_args=()
for arg in "$@"; do
    case $arg in
        --release) release=1 ;;
        *) cmake_args+=("$arg") ;;
    esac
done
deps=$build/deps
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${JOBS:-$(nproc)}
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR=1

log() { printf '== %s\n' "$*"; }

. "$root/scripts/lib.sh"

# ---- 1. Debian packages ---------------------------------------------------
install_packages() {
    scripts/setup.sh
    install_missing \
        gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix \
        binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev libz-mingw-w64-dev \
        dpkg-dev googletest \
        wine wine64
}

# ---- 2. static libraries for the target ------------------------------------
# apt-get source needs deb-src entries. If the system has none, we add a file
# of our own that mirrors the deb entries of Debian's archive as deb-src.
ensure_deb_src() {
    apt-get source --print-uris -qq soundtouch >/dev/null 2>&1 && return
    local list=/etc/apt/sources.list.d/ritmolux-deb-src
    if [ ! -f "$list.sources" ] && [ ! -f "$list.list" ]; then
        log "Adding deb-src entries for Debian's archive ($list.*)"
        local deb822 oneline
        deb822=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
            BEGIN { RS = ""; ORS = "" }
            {   # one stanza: keep those of the Debian archive that fetch "deb"
                n = split($0, lines, "\n"); types = ""; debian = 0; out = ""
                for (i = 1; i <= n; i++) {
                    if (lines[i] ~ /^#/) continue
                    if (lines[i] ~ /^Types:/) { types = lines[i]; lines[i] = "Types: deb-src" }
                    if (lines[i] ~ /^(URIs|Signed-By):.*debian/) debian = 1
                    out = out lines[i] "\n"
                }
                if (types ~ /[: ]deb( |$)/ && debian) print out "\n"
            }' || true)
        oneline=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            sed -n 's/^[[:space:]]*deb\([[:space:]].*debian.*\)$/deb-src\1/p' || true)
        [ -n "$deb822" ] && printf '%s\n' "$deb822" | as_root tee "$list.sources" >/dev/null
        [ -n "$oneline" ] && printf '%s\n' "$oneline" | as_root tee "$list.list" >/dev/null
        if [ -z "$deb822$oneline" ]; then
            echo "No Debian archive found in the apt sources; add a deb-src entry by hand." >&2
            exit 1
        fi
    fi
    as_root apt-get update -q
}

# fetch_source PACKAGE: unpacks Debian's source package (patches applied)
# under $deps/src and prints the folder. The newest version is tried first;
# a mirror may lack it (security updates), then the next one is taken.
fetch_source() {
    local pkg=$1 v upstream
    mkdir -p "$deps/src"
    for v in $(apt-cache showsrc "$pkg" | awk '/^Version:/ { print $2 }' | sort -rVu); do
        upstream=${v#*:}
        upstream=${upstream%-*}
        rm -rf "$deps/src/$pkg-$upstream"
        if (cd "$deps/src" && apt-get source -q "$pkg=$v" >"$deps/src/$pkg.log" 2>&1); then
            echo "$pkg $v" >"$deps/src/$pkg-$upstream/.debian-version"
            echo "$deps/src/$pkg-$upstream"
            return
        fi
        echo "apt-get source $pkg=$v failed, trying an older version" >&2
    done
    echo "Could not fetch the source package $pkg (see $deps/src/$pkg.log)" >&2
    exit 1
}

# cmake_install NAME SOURCE_DIR [cmake options]: a Release build with our
# toolchain, installed into the prefix.
cmake_install() {
    local name=$1 src=$2
    shift 2
    rm -rf "$deps/build/$name"
    mkdir -p "$deps/build"
    cmake -S "$src" -B "$deps/build/$name" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRITMOLUX_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/build/$name.log"
    nice -n 10 cmake --build "$deps/build/$name" -j"$jobs" >>"$deps/build/$name.log"
    cmake --install "$deps/build/$name" >>"$deps/build/$name.log"
}

# A library is rebuilt when its recipe (the build steps and options below and
# the toolchain) changes; the stamp in the prefix records the recipe's hash
# and the version built.
recipe_of() {
    printf '%s\n' "$@"
    declare -f cmake_install prepare_soundtouch prepare_libpng prepare_libjpeg finish_libjpeg
    cat "$toolchain" "$root/cmake/mingw-static-libraries.cmake"
}

stamp_ok() {
    local name=$1
    shift
    [ -f "$prefix/.stamps/$name" ] &&
        [ "$(recipe_of "$@" | sha256sum)" = "$(sed -n 2p "$prefix/.stamps/$name")" ]
}

write_stamp() {
    local name=$1 version=$2
    shift 2
    mkdir -p "$prefix/.stamps"
    { echo "$version"; recipe_of "$@" | sha256sum; } >"$prefix/.stamps/$name"
}

build_debian_library() {
    local name=$1 pkg=$2 src
    shift 2
    if stamp_ok "$name" "$@"; then
        log "$name: cached ($(sed -n 1p "$prefix/.stamps/$name"))"
        return
    fi
    ensure_deb_src
    src=$(fetch_source "$pkg")
    log "$name: building $(cat "$src/.debian-version") for Windows"
    prepare_"$name" "$src"
    cmake_install "$name" "$src" "$@"
    finish_"$name" "$src"
    write_stamp "$name" "$(cat "$src/.debian-version")" "$@"
}

prepare_soundtouch() { :; }
finish_soundtouch() { :; }
prepare_libpng() { :; }
finish_libpng() { :; }

# JUCE's JPEG loader includes <jpeglib.h> inside a namespace of its own and,
# on MinGW, refers to that namespace's "boolean". libjpeg-turbo's Windows
# jconfig.h skips its "typedef unsigned char boolean" when <windows.h> (which
# JUCE includes first) has already declared one, so the namespace would get
# none. Declaring it unconditionally is harmless (the same typedef twice is
# allowed in C11 and C++) and gives library and loader the same type.
prepare_libjpeg() {
    local config=$1/win/jconfig.h.in
    if grep -q '^#ifndef __RPCNDR_H__' "$config"; then
        sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/c\typedef unsigned char boolean;  /* also when rpcndr.h was read: see build-windows.sh */' "$config"
    fi
    grep -q '^typedef unsigned char boolean;' "$config" || {
        echo "Unexpected $config: cannot make its boolean typedef unconditional" >&2
        exit 1
    }
}

# Like Debian's libjpeg62-turbo-dev, install the internal header too: JUCE's
# loader defines JPEG_INTERNALS, which makes jpeglib.h include it.
finish_libjpeg() {
    install -m 644 "$1/jpegint.h" "$prefix/include/"
}

build_googletest() {
    local args=(-DBUILD_GMOCK=ON -DINSTALL_GTEST=ON) version
    version=$(dpkg-query -W -f='googletest ${Version}' googletest)
    if stamp_ok googletest "$version" "${args[@]}"; then
        log "googletest: cached ($version)"
        return
    fi
    log "googletest: building $version for Windows"
    cmake_install googletest /usr/src/googletest "${args[@]}"
    write_stamp googletest "$version" "$version" "${args[@]}"
}

build_libraries() {
    build_debian_library soundtouch soundtouch -DSOUNDSTRETCH=OFF -DSOUNDTOUCH_DLL=OFF -DOPENMP=OFF
    build_debian_library libpng libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF
    # SIMD would need nasm and buys nothing for a handful of pictures.
    build_debian_library libjpeg libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    build_googletest
}

# ---- 3. the program ----------------------------------------------------------
# The debug configuration keeps JUCE's assertions and leak detector, which
# the tests rely on, but without -g: DWARF debug information in PE objects
# makes MinGW's linker take minutes per program and Ritmolux.exe 100 MB, and
# nobody debugs the cross build with gdb. Benchmarks need the build machine.
build_program() {
    mkdir -p "$build"
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DRITMOLUX_WINDOWS_PREFIX="$prefix" -DRITMOLUX_BUILD_BENCHMARKS=OFF \
        -DCMAKE_C_FLAGS_DEBUG=-O2 -DCMAKE_CXX_FLAGS_DEBUG=-O2 "$@" >"$build/configure.log" ||
        { cat "$build/configure.log"; exit 1; }
    nice -n 10 cmake --build "$build" -j"$jobs"
}

# The shipped configuration: JUCE's release build, without assertions and
# leak detector; only what the installer takes.
build_release() {
    local dir=$build/release
    mkdir -p "$dir"
    cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DRITMOLUX_WINDOWS_PREFIX="$prefix" -DRITMOLUX_BUILD_BENCHMARKS=OFF \
        -DRITMOLUX_BUILD_TESTS=OFF "$@" >"$dir/configure.log" ||
        { cat "$dir/configure.log"; exit 1; }
    nice -n 10 cmake --build "$dir" -j"$jobs" --target Ritmolux_Standalone Ritmolux_VST3
    build=$dir
}

start=$SECONDS
install_packages
build_libraries
if [ -n "$release" ]; then
    build_release ${cmake_args[@]+"${cmake_args[@]}"}
else
    build_program ${cmake_args[@]+"${cmake_args[@]}"}
fi
exe=$(find "$build/Ritmolux_artefacts" -name Ritmolux.exe -print -quit)
plugin=$(find "$build/Ritmolux_artefacts" -path '*/Ritmolux.vst3/Contents/x86_64-win/Ritmolux.vst3' -print -quit)
[ -n "$exe" ] && [ -n "$plugin" ] || { echo "Ritmolux.exe or the VST3 bundle was not built" >&2; exit 1; }
# Neither may need a DLL of the MinGW runtime: a host loads the plug-in from
# Common Files\VST3, where no such DLL could be found.
for binary in "$exe" "$plugin"; do
    windows_imports_ok "$binary" >/dev/null || exit 1
done
log "Built $exe ($(stat -c %s "$exe") bytes)"
log "Built ${plugin%/Contents/*} (module $(stat -c %s "$plugin") bytes) in $((SECONDS - start)) s"
