#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine in a Wine prefix of its own.
#
#   scripts/wine-run.sh WINEPREFIX PROGRAM.exe [ARGS...]
#
# CTest uses this as the cross-compiling emulator of the Windows build
# (cmake/mingw-w64-x86_64.cmake). A missing prefix is created on first use;
# it gets Wine's "null" graphics driver, so windowless programs such as the
# unit tests run without an X display. The exit status is the program's.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 WINEPREFIX PROGRAM.exe [ARGS...]" >&2
    exit 2
fi

export WINEPREFIX=$1
shift
# Wine's own diagnostics would end up in the tests' output; keep them off
# unless asked for.
export WINEDEBUG=${WINEDEBUG:--all}
# Nothing here needs .NET or a web browser: no Mono or Gecko installer.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine)

if [ ! -f "$WINEPREFIX/.ritmolux-ready" ]; then
    mkdir -p "$WINEPREFIX"
    # CTest may start several tests at once; only one of them sets up.
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.ritmolux-ready" ]; then
            "$wine" wineboot --init >/dev/null 2>&1
            "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
            wineserver -w
            touch "$WINEPREFIX/.ritmolux-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi

exec "$wine" "$@"
