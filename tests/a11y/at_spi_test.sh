#!/usr/bin/env bash
# Runs the program on a private X server and a private D-Bus session with its own accessibility
# bus, and lets at_spi_client.py play it through AT-SPI as a screen reader would.
#   at_spi_test.sh PROGRAM CLIENT
# Exits 77 (skipped) when a tool it needs is missing; everything it started ends with it.
set -u

program=$1
client=$2
# Debian's own Python: pyatspi is packaged for it, not for other builds first on PATH.
python=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher

skip() {
    echo "at-spi test skipped: $1" >&2
    exit 77
}

command -v Xvfb >/dev/null || skip "Xvfb is not installed (Debian package xvfb)"
command -v dbus-run-session >/dev/null ||
    skip "dbus-run-session is not installed (Debian package dbus-daemon)"
command -v dbus-send >/dev/null || skip "dbus-send is not installed (Debian package dbus-bin)"
[ -x "$launcher" ] || skip "$launcher is not installed (Debian package at-spi2-core)"
if ! [ -x "$python" ] || ! timeout 20 "$python" -c 'import pyatspi' 2>/dev/null; then
    skip "$python cannot import pyatspi (Debian package python3-pyatspi)"
fi

work=$(mktemp -d)
chmod 700 "$work"
# Each long-lived child leads a process group of its own, so whatever it spawned ends with it.
groups=()
cleanup() {
    local group
    for group in "${groups[@]}"; do
        kill -TERM -- "-$group" 2>/dev/null
    done
    sleep 0.3
    for group in "${groups[@]}"; do
        kill -KILL -- "-$group" 2>/dev/null
    done
    wait
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Xvfb picks a free display and writes its number to the descriptor it is given.
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
groups+=($!)
for _ in $(seq 100); do
    grep -q '^[0-9][0-9]*$' "$work/display" && break
    sleep 0.1
done
display=$(head -n 1 "$work/display")
if [ -z "$display" ]; then
    cat "$work/xvfb.log" >&2
    skip "Xvfb did not start"
fi

# Inside the session: the accessibility bus, the program, then the client on its own.
in_session() {
    local program=$1 client=$2 python=$3 launcher=$4 work=$5
    "$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
    local bus=$!
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null |
            grep -q 'boolean true' && break
        sleep 0.1
    done
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
    local game=$!
    "$python" "$client"
    local status=$?
    kill "$game" "$bus" 2>/dev/null
    wait
    return "$status"
}

export DISPLAY=:$display XDG_RUNTIME_DIR=$work
unset AT_SPI_BUS_ADDRESS
setsid timeout -k 5 40 dbus-run-session -- \
    bash -c "$(declare -f in_session); in_session \"\$@\"" in_session \
    "$program" "$client" "$python" "$launcher" "$work" &
groups+=($!)
wait $!
status=$?
if [ "$status" -ne 0 ]; then
    echo "--- the program's output:" >&2
    cat "$work/program.log" >&2
    echo "--- the accessibility bus launcher's output:" >&2
    cat "$work/bus.log" >&2
fi
exit "$status"
