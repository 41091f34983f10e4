#!/usr/bin/env bash
# With no session bus (as over ssh -X), the game starts none and writes nothing in the home; a
# user bus in XDG_RUNTIME_DIR is still found, so the accessibility bridge keeps a bus it can use.
#   session_bus_test.sh PROGRAM
# shellcheck source=session_support.sh
source "$(dirname "$0")/session_support.sh"
program=$(realpath "$1")

need Xvfb xvfb
need xdotool xdotool
need dbus-daemon dbus-daemon
need dbus-send dbus-bin
# Without it libdbus cannot autolaunch a bus, and the first case could not fail.
need dbus-launch dbus-x11

start_xvfb
screen=$xvfb_display
mkdir -m 700 "$work/home" "$work/runtime" "$work/nowhere"
printf 'autospawn = no\n' >"$work/nowhere/client.conf"
user=(env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME
    -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$work/home"
    XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$screen" PULSE_SERVER="unix:$work/nowhere/none"
    PULSE_CLIENTCONFIG="$work/nowhere/client.conf")

# The processes, other than the game, whose environment holds this test's home.
started_for_home() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" = "$1" ] && continue
        if tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "HOME=$work/home"; then
            echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
        fi
    done
}

# No bus at all.
"${user[@]}" "$program" >/dev/null 2>"$work/err" &
game=$!
[ -n "$(wait_for_window "$screen")" ] || fail "no window without a bus: $(cat "$work/err")"
left=$(started_for_home "$game")
kill "$game"
wait "$game"
if [ -n "$left" ]; then
    fail "the game started: $left"
    while read -r pid _; do kill -KILL "$pid" 2>/dev/null; done <<<"$left"
fi
written=$(cd "$work/home" && find . -mindepth 1)
[ -z "$written" ] || fail "written under the home: $written"

# A user bus where libdbus looks for one when none is named: the game joins it.
setsid dbus-daemon --session --nofork --address="unix:path=$work/runtime/bus" \
    2>"$work/bus.log" &
groups+=($!)
for _ in $(seq 100); do
    [ -S "$work/runtime/bus" ] && break
    sleep 0.05
done
[ -S "$work/runtime/bus" ] || skip "dbus-daemon did not start: $(cat "$work/bus.log")"
bus=(dbus-send --bus="unix:path=$work/runtime/bus" --dest=org.freedesktop.DBus --print-reply
    /org/freedesktop/DBus)
"${user[@]}" "$program" >/dev/null 2>"$work/err" &
game=$!
[ -n "$(wait_for_window "$screen")" ] || fail "no window with a user bus: $(cat "$work/err")"
joined=false
for name in $("${bus[@]}" org.freedesktop.DBus.ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
    pid=$("${bus[@]}" org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
        awk '/uint32/ { print $2 }')
    [ "$pid" = "$game" ] && joined=true
done
$joined || fail "the game did not join the user bus in XDG_RUNTIME_DIR"
kill "$game"
wait "$game"

finish
