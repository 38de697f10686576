#!/usr/bin/env bash
# Runs a test program on a display of its own: a virtual X server when xvfb-run is there (the usual case, and CI's),
# else the display of the session. The screen is large enough for a maximised editor frame.
set -euo pipefail
if command -v xvfb-run >/dev/null 2>&1; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$@"
fi
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
echo "No X display and no xvfb-run: install xvfb (tools/install-deps.sh)." >&2
exit 1
