#!/usr/bin/env bash
# Installs what is missing, builds, and starts Ritmolux.
set -euo pipefail
cd "$(dirname "$0")/.."

app=build/Ritmolux_artefacts/Debug/Standalone/Ritmolux

scripts/setup.sh
scripts/build.sh --target Ritmolux_Standalone
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Ritmolux needs a display and none is set (DISPLAY is empty); to run it headless: xvfb-run -a scripts/run.sh" >&2
    exit 1
fi

exec "$app" "$@"
