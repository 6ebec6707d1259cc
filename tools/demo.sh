#!/usr/bin/env bash
# Starts the demo server and the demo app: tools/demo.sh BUILD_DIR [extra portico arguments]
# With no display (neither $DISPLAY nor $WAYLAND_DISPLAY) the app runs under xvfb-run and writes a
# screenshot to BUILD_DIR/demo.png instead of showing a window.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: tools/demo.sh BUILD_DIR [portico arguments]" >&2
    exit 2
fi
BUILD=$(cd "$1" && pwd)
shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PORT=8787
SERVER="$BUILD/tools/portico-demo-server"
APP="$BUILD/portico"
BUNDLE="$BUILD/bundles/demo"

for f in "$SERVER" "$APP"; do
    if [ ! -x "$f" ]; then
        echo "demo: $f is missing; build first (./run build)" >&2
        exit 1
    fi
done
if [ ! -d "$BUNDLE" ]; then
    echo "demo: the demo bundle $BUNDLE is missing; build first (./run build)" >&2
    exit 1
fi

SERVER_LOG="$BUILD/demo-server.log"
"$SERVER" --port "$PORT" --root "$ROOT/examples/demo/site" --fixtures "$ROOT/examples/demo/fixtures" \
    >"$SERVER_LOG" 2>&1 &
SERVER_PID=$!
stop_server() {
    if kill -0 "$SERVER_PID" 2>/dev/null; then
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
    fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

# Wait (at most about 10 seconds) until the server answers.
ready=0
for _ in $(seq 1 100); do
    if ! kill -0 "$SERVER_PID" 2>/dev/null; then
        echo "demo: the demo server stopped; see $SERVER_LOG" >&2
        cat "$SERVER_LOG" >&2
        exit 1
    fi
    if (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
        ready=1
        break
    fi
    sleep 0.1
done
if [ "$ready" != 1 ]; then
    echo "demo: the demo server did not answer on 127.0.0.1:$PORT" >&2
    exit 1
fi
echo "demo: server on http://127.0.0.1:$PORT/ (log: $SERVER_LOG)"

# The demo's contacts: two people in the application's vCard file, when it has none yet (the
# default app home only; a --home of your own starts empty).
DATA_HOME="${XDG_DATA_HOME:-$HOME/.local/share}"
CONTACTS="$DATA_HOME/portico/com.portico.demo/Library/Contacts.vcf"
if [[ "$DATA_HOME" == /* ]] && [[ " $* " != *" --home "* ]] && [ ! -e "$CONTACTS" ]; then
    (umask 077 && mkdir -p "$(dirname "$CONTACTS")" && cp "$ROOT/examples/demo/contacts.vcf" "$CONTACTS")
fi

# Without a camera the face screens show the test portrait as the camera (unless one is named).
PORTRAIT=/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg
if ! ls /dev/video* >/dev/null 2>&1 && [ -f "$PORTRAIT" ] && [[ " $* " != *" --camera-file "* ]]; then
    set -- --camera-file "$PORTRAIT" "$@"
fi

# The social clients, the store and the carriers' login are stand-ins installed with no scripted
# answers: every request asks on a sheet. The store's receipt check and WeChat's, Weibo's and QQ's
# web APIs go to the demo server, which answers them from its fixtures.
if [[ " $* " != *" --sdk-script "* ]] && [ -z "${PORTICO_SDK_SCRIPT:-}" ]; then
    set -- --sdk-script "$ROOT/examples/demo/sdk-script.json" "$@"
fi
export PORTICO_RECEIPT_HOST="${PORTICO_RECEIPT_HOST:-http://127.0.0.1:$PORT}"
export PORTICO_WECHAT_API_HOST="${PORTICO_WECHAT_API_HOST:-http://127.0.0.1:$PORT}"
export PORTICO_WEIBO_API_HOST="${PORTICO_WEIBO_API_HOST:-http://127.0.0.1:$PORT}"
export PORTICO_QQ_API_HOST="${PORTICO_QQ_API_HOST:-http://127.0.0.1:$PORT}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    SHOT="$BUILD/demo.png"
    rm -f "$SHOT"
    echo "demo: no display; running under xvfb-run and writing a screenshot"
    status=0
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$APP" --bundle "$BUNDLE" --screenshot "$SHOT" --exit-after 30 "$@" || status=$?
    if [ "$status" = 0 ] && [ -f "$SHOT" ]; then
        echo "demo: screenshot written to $SHOT"
    else
        echo "demo: no screenshot was written (exit status $status)" >&2
        exit 1
    fi
else
    "$APP" --bundle "$BUNDLE" "$@"
fi
