#!/usr/bin/env bash
# A display of too few colours, or a scale or font size the game cannot be played at, is refused
# before any window shows: one line naming it, status 1.
#   refused_display_test.sh PROGRAM
# shellcheck source=session_support.sh
source "$(dirname "$0")/session_support.sh"
program=$(realpath "$1")

need Xvfb xvfb
need xdotool xdotool

mkdir -m 700 "$work/runtime"
start_xvfb
deep=$xvfb_display
# An X server of the depth given: its display in shallow_display.
start_shallow() {
    local number="$work/depth$1"
    setsid Xvfb -displayfd 3 -screen 0 "800x600x$1" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    groups+=($!)
    for _ in $(seq 100); do
        grep -q '^[0-9][0-9]*$' "$number" && break
        sleep 0.05
    done
    grep -q '^[0-9][0-9]*$' "$number" || skip "Xvfb did not start at depth $1"
    shallow_display=:$(head -n 1 "$number")
}
start_shallow 8
eight=$shallow_display

# What is wrong | display | setting | what the line must say.
refused=(
    "an 8-bit display|$eight||the display has 8-bit colour; the game needs 16-bit colour\$"
    "a scale of 0|$deep|QT_SCALE_FACTOR=0|QT_SCALE_FACTOR is 0; the game can be shown at 0.25 to 8\$"
    "a scale of nan|$deep|QT_SCALE_FACTOR=nan|QT_SCALE_FACTOR is nan"
    "a scale of inf|$deep|QT_SCALE_FACTOR=inf|QT_SCALE_FACTOR is inf"
    "a scale of 1e308|$deep|QT_SCALE_FACTOR=1e308|QT_SCALE_FACTOR is 1e308"
    "a font DPI of 1|$deep|QT_FONT_DPI=1|QT_FONT_DPI is 1; the game's text can be shown at 24 to 960\$"
    "a font DPI of 100000|$deep|QT_FONT_DPI=100000|QT_FONT_DPI is 100000"
)
for row in "${refused[@]}"; do
    IFS='|' read -r what display setting pattern <<<"$row"
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS=disabled: \
        XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$display" ${setting:+"$setting"} \
        timeout 10 "$program" >/dev/null 2>"$work/err" &
    game=$!
    if DISPLAY=$display timeout 3 xdotool search --sync --onlyvisible --name '^Korvelin$' \
        >/dev/null 2>&1; then
        fail "$what: a window showed"
    fi
    wait "$game"
    status=$?
    [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line on stderr: $(cat -v "$work/err")"
    line=$(head -n 1 "$work/err")
    [[ $line == "korvelin: "* && $line =~ $pattern ]] || fail "$what: the line is: $line"
done

finish
