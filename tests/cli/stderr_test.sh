#!/usr/bin/env bash
# Whatever stderr is (a pipe nobody reads that is full, a pipe whose reader has gone), the game
# starts, plays its levels, says what it has to say or drops it, and ends promptly: on Ctrl+Q
# with status 0, when its X server dies with status 1, never by SIGPIPE. It does so with no sound
# server, with one killed mid-game and with its X server killed mid-game. A program folder whose
# name holds a line break and a terminal escape reaches stderr escaped.
#   stderr_test.sh PROGRAM
# shellcheck source=session_support.sh
source "$(dirname "$0")/session_support.sh"
program=$(realpath "$1")

need Xvfb xvfb
need xdotool xdotool
need python3 python3
need pulseaudio pulseaudio
need xwd x11-apps

mkdir -m 700 "$work/runtime" "$work/nowhere"
printf 'autospawn = no\n' >"$work/nowhere/client.conf"
# No sound server: the program has a line to say at once.
user=(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS=disabled:
    XDG_RUNTIME_DIR="$work/runtime" PULSE_SERVER="unix:$work/nowhere/none"
    PULSE_CLIENTCONFIG="$work/nowhere/client.conf")

# start_with_stderr MODE DISPLAY [VARIABLE=VALUE...]: starts the program, with the variables
# given, and with stderr a pipe that is full and never read ("full") or whose read end is closed
# ("closed"); its pid lands in $work/pid and, once it has ended, its wait status (as the shell
# gives it: 128+N for signal N) in $work/status.
start_with_stderr() {
    local mode=$1 display=$2
    shift 2
    rm -f "$work/pid" "$work/status"
    DISPLAY=$display "${user[@]}" "$@" python3 - "$mode" "$program" "$work" <<'EOF' &
import fcntl, os, subprocess, sys
mode, program, work = sys.argv[1:]
reader, writer = os.pipe()
if mode == "full":
    fcntl.fcntl(writer, fcntl.F_SETFL, os.O_NONBLOCK)
    try:
        while True:
            os.write(writer, b"x" * 4096)
    except BlockingIOError:
        pass
    fcntl.fcntl(writer, fcntl.F_SETFL, 0)
game = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                        stderr=writer, pass_fds=())
os.close(writer)
if mode == "closed":
    os.close(reader)
with open(os.path.join(work, "pid"), "w") as f:
    f.write(str(game.pid))
code = game.wait()
with open(os.path.join(work, "status"), "w") as f:
    f.write(str(128 - code if code < 0 else code))
EOF
    for _ in $(seq 100); do
        [ -s "$work/pid" ] && break
        sleep 0.05
    done
}

# ended_within SECONDS: the status once the program has ended, or nothing.
ended_within() {
    for _ in $(seq $(($1 * 20))); do
        if [ -s "$work/status" ]; then
            cat "$work/status"
            return
        fi
        sleep 0.05
    done
}

# plays DISPLAY WINDOW FIRST LAST: plays levels FIRST to LAST there, as play_levels.py does.
plays() {
    DISPLAY=$1 python3 "$(dirname "$0")/play_levels.py" "${@:2}"
}

# A run of the game for each stderr and each way the sound server or the display fares:
# "silent" (no sound server), "sound killed" (a private one, killed after the first level) and
# "display killed" (the X server killed during the second level's flashes).
for mode in full closed; do
    for run in silent "sound killed" "display killed"; do
        what="stderr $mode, $run"
        sound=()
        if [ "$run" = "sound killed" ]; then
            rm -rf "$work/pulse"
            start_pulseaudio
            sound=("${pulse_environment[@]}")
            pulse_group=${groups[-1]}
        fi
        start_xvfb
        start_with_stderr "$mode" "$xvfb_display" "${sound[@]}"
        window=$(wait_for_window "$xvfb_display")
        if [ -z "$window" ]; then
            fail "$what: no window (status $(ended_within 1))"
        elif ! plays "$xvfb_display" "$window" 1 1; then
            fail "$what: the first level was not played"
        else
            case $run in
            silent)
                plays "$xvfb_display" "$window" 2 3 || fail "$what: levels 2 and 3 were not played"
                ;;
            "sound killed")
                kill -KILL -- "-$pulse_group"
                plays "$xvfb_display" "$window" 2 3 ||
                    fail "$what: levels 2 and 3 were not played once the sound server was gone"
                ;;
            "display killed")
                sleep 0.3
                kill -KILL -- "-$xvfb_group"
                ;;
            esac
            if [ "$run" = "display killed" ]; then
                status=$(ended_within 3)
                [ "$status" = 1 ] || fail "$what: status '${status:-still running}'"
            else
                DISPLAY=$xvfb_display xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+q
                status=$(ended_within 3)
                [ "$status" = 0 ] || fail "$what: Ctrl+Q gave status '${status:-still running}'"
            fi
        fi
        kill -KILL "$(cat "$work/pid")" 2>/dev/null
        kill -KILL -- "-$xvfb_group" 2>/dev/null
    done
done

# A folder name with a line break and a terminal title sequence, and one sound missing in it.
folder="$work/$(printf 'odd\nname\033]0;pwned\a')"
mkdir -p "$folder"
cp "$program" "$folder/korvelin"
for sound in "$(dirname "$program")"/*.wav; do
    cp "$sound" "$folder/"
done
sounds=("$folder"/*.wav)
[ -e "${sounds[0]}" ] || skip "the program has no sounds beside it"
rm "${sounds[0]}"
start_pulseaudio
start_xvfb
DISPLAY=$xvfb_display "${user[@]}" "${pulse_environment[@]}" "$folder/korvelin" >/dev/null 2>"$work/err" &
game=$!
[ -n "$(wait_for_window "$xvfb_display")" ] || fail "odd folder: no window: $(cat -v "$work/err")"
sleep 1
kill "$game"
wait "$game"
grep -q "odd\\\\x0aname\\\\x1b" "$work/err" ||
    fail "odd folder: the missing sound's path is not shown escaped: $(cat -v "$work/err")"
if LC_ALL=C grep -q '[[:cntrl:]]' "$work/err"; then
    fail "odd folder: control characters reach the terminal: $(cat -v "$work/err")"
fi
if grep -qv '^korvelin: ' "$work/err"; then
    fail "odd folder: a line that is not the program's own: $(cat -v "$work/err")"
fi

finish
