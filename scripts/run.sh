#!/usr/bin/env bash
# Sets up, builds and starts Telvanor. Without a display it starts under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting Telvanor under a virtual X server (xvfb-run)."
    exec xvfb-run -a -s "-screen 0 1280x800x24" build/telvanor "$@"
fi
exec build/telvanor "$@"
