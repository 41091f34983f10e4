#!/usr/bin/env bash
# A display that cannot be opened, or that goes away during a game, ends the program with one
# line on stderr naming it and status 1, never a core dump; Qt's own display options start the
# game with DISPLAY unset, and its window options reach the window.
#   display_test.sh PROGRAM
# shellcheck source=session_support.sh
source "$(dirname "$0")/session_support.sh"
program=$(realpath "$1")

need Xvfb xvfb
need xdotool xdotool
need pulseaudio pulseaudio
need weston weston
need ss iproute2

# A display number nothing listens on, by socket file or abstract socket.
free_display() {
    local n
    for n in $(seq 4000 4999); do
        if ! [ -e "/tmp/.X11-unix/X$n" ] && ! [ -e "/tmp/.X$n-lock" ] &&
            ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix; then
            echo ":$n"
            return
        fi
    done
}
nowhere=$(free_display)
[ -n "$nowhere" ] || skip "no free X display number"

mkdir -m 700 "$work/runtime" "$work/cores"
clean=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime")

# check_one_line WHAT STATUS ERRFILE PATTERN: the program ended with status 1 and said one line,
# "korvelin: " then text matching PATTERN, free of control characters, and dumped no core.
check_one_line() {
    local what=$1 status=$2 err=$3 pattern=$4
    [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1"
    [ "$(wc -l <"$err")" -eq 1 ] || fail "$what: not one line on stderr: $(cat -v "$err")"
    local line
    line=$(head -n 1 "$err")
    [[ $line == "korvelin: "* ]] || fail "$what: the line does not start with 'korvelin: ': $line"
    [[ $line =~ $pattern ]] || fail "$what: the line does not match '$pattern': $line"
    if LC_ALL=C grep -q '[[:cntrl:]]' "$err"; then
        fail "$what: control characters reach the terminal: $(cat -v "$err")"
    fi
    if compgen -G "$work/cores/core*" >/dev/null; then
        fail "$what: dumped a core"
        rm -f "$work"/cores/core*
    fi
}

# run_in_cores COMMAND...: runs it where a core dump would be written, with core dumps allowed.
run_in_cores() {
    (cd "$work/cores" && ulimit -c unlimited && exec "$@")
}

# Start-up: what is wrong | environment | arguments | what the line must say.
failures_at_start=(
    "nothing listens on DISPLAY|DISPLAY=$nowhere||cannot open the X display $nowhere\$"
    "DISPLAY is not a display name|DISPLAY=garbage!!||cannot open the X display garbage!!\$"
    "DISPLAY holds control characters|DISPLAY=$(printf '\033]0;x\a'):1||cannot open the X display"
    "-display names a display nothing listens on||-display $nowhere|the X display $nowhere\$"
    "no such platform on the command line|DISPLAY=$nowhere|-platform junk|plugin \"junk\""
    "no such platform in QT_QPA_PLATFORM|QT_QPA_PLATFORM=junk||plugin \"junk\""
    "a bogus WAYLAND_DISPLAY, DISPLAY unset|WAYLAND_DISPLAY=bogus||Wayland display bogus.*X display"
    "a platform that starts without a screen|QT_QPA_PLATFORM=linuxfb:fb=/nonexistent/fb||^korvelin: the Qt platform plugin \"linuxfb\" has no screen \\(Qt: .*\\)\$"
)
for row in "${failures_at_start[@]}"; do
    IFS='|' read -r what environment arguments pattern <<<"$row"
    # shellcheck disable=SC2086
    run_in_cores "${clean[@]}" ${environment:+"$environment"} timeout 10 "$program" \
        $arguments >/dev/null 2>"$work/err"
    check_one_line "$what" $? "$work/err" "$pattern"
done

# Qt's own display option, either spelling, with DISPLAY unset or empty: the window shows on the
# display it names, and the detail, when asked for, says so.
start_xvfb
screen=$xvfb_display
for option in -display --display; do
    for display in unset empty; do
        environment=()
        [ "$display" = empty ] && environment=(DISPLAY=)
        "${clean[@]}" ${environment[@]+"${environment[@]}"} QT_LOGGING_RULES="korvelin.display.debug=true" \
            timeout 20 "$program" "$option" "$screen" >/dev/null 2>"$work/err" &
        game=$!
        [ -n "$(wait_for_window "$screen")" ] ||
            fail "$option $screen with DISPLAY $display showed no window there: $(cat "$work/err")"
        kill "$game" 2>/dev/null
        wait "$game"
        grep -qx "korvelin.display: started on the X display $screen (Qt platform plugin \"xcb\")" \
            "$work/err" || fail "$option $screen: the detail does not name it: $(cat "$work/err")"
    done
done

# The last display option wins over a live DISPLAY, and the line names exactly the one it gave.
for arguments in "--display $nowhere" "-display $screen --display $nowhere" \
    "--display $screen -display $nowhere"; do
    # shellcheck disable=SC2086
    run_in_cores "${clean[@]}" DISPLAY="$screen" timeout 10 "$program" $arguments \
        >/dev/null 2>"$work/err"
    check_one_line "$arguments over a live DISPLAY" $? "$work/err" \
        "^korvelin: cannot open the X display $nowhere\$"
done

# Qt's options reach Qt in either form: the window takes the title and the X resource name they
# give, which only Qt can have set.
for dashes in - --; do
    "${clean[@]}" timeout 20 "$program" "${dashes}display" "$screen" \
        "${dashes}qwindowtitle" "Named $dashes" "${dashes}name" "named$dashes" \
        >/dev/null 2>"$work/err" &
    game=$!
    window=$(DISPLAY=$screen timeout 10 xdotool search --sync --onlyvisible \
        --name "^Named $dashes\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] || fail "${dashes}qwindowtitle did not reach the window: $(cat "$work/err")"
    if [ -n "$window" ] &&
        ! DISPLAY=$screen xdotool search --classname "^named$dashes\$" | grep -qx "$window"; then
        fail "${dashes}name did not reach the window's class"
    fi
    kill "$game" 2>/dev/null
    wait "$game"
done

start_pulseaudio

# The X server goes away in the middle of a game, while a cue plays.
start_xvfb
doomed=$xvfb_display
doomed_group=$xvfb_group
run_in_cores "${clean[@]}" DISPLAY="$doomed" "${pulse_environment[@]}" timeout 20 "$program" \
    >/dev/null 2>"$work/err" &
game=$!
window=$(wait_for_window "$doomed")
if [ -z "$window" ]; then
    fail "no window on $doomed: $(cat "$work/err")"
else
    eval "$(DISPLAY=$doomed xdotool getwindowgeometry --shell "$window")"
    DISPLAY=$doomed xdotool mousemove $((X + 208)) $((Y + 172)) click 1
    sleep 0.3
    kill -KILL -- "-$doomed_group"
    wait "$doomed_group" 2>/dev/null
    wait "$game"
    check_one_line "X server killed mid-game" $? "$work/err" \
        "^korvelin: lost the connection to the X display $doomed\$"
fi

# The Wayland compositor goes away in the middle of a game.
mkdir -m 700 "$work/wayland"
socket=korvelin-test
XDG_RUNTIME_DIR="$work/wayland" setsid weston --backend=headless-backend.so --idle-time=0 \
    --socket="$socket" >"$work/weston.log" 2>&1 &
compositor=$!
groups+=("$compositor")
for _ in $(seq 100); do
    [ -S "$work/wayland/$socket" ] && break
    sleep 0.05
done
[ -S "$work/wayland/$socket" ] || skip "weston did not start: $(cat "$work/weston.log")"
run_in_cores "${clean[@]}" XDG_RUNTIME_DIR="$work/wayland" WAYLAND_DISPLAY="$socket" \
    QT_QPA_PLATFORM=wayland "${pulse_environment[@]}" timeout 20 "$program" \
    >/dev/null 2>"$work/err" &
game=$!
# The compositor's end of the game's connection shows on the compositor's socket.
for _ in $(seq 200); do
    ss -xpH | grep -q "$work/wayland/$socket .*\"weston\"" && break
    sleep 0.05
done
sleep 0.5
kill -KILL -- "-$compositor"
wait "$compositor" 2>/dev/null
wait "$game"
check_one_line "compositor killed mid-game" $? "$work/err" \
    "^korvelin: lost the connection to the Wayland display $socket\$"

finish
