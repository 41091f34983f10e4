#!/usr/bin/env bash
# Whatever stderr is (a pipe nobody reads that is full, a pipe whose reader has gone), the game
# starts, says what it has to say or drops it, and ends promptly: on Ctrl+Q with status 0, when
# its X server dies with status 1, never by SIGPIPE. A program folder whose name holds a line
# break and a terminal escape reaches stderr escaped.
#   stderr_test.sh PROGRAM
# shellcheck source=session_support.sh
source "$(dirname "$0")/session_support.sh"
program=$(realpath "$1")

need Xvfb xvfb
need xdotool xdotool
need python3 python3
need pulseaudio pulseaudio

mkdir -m 700 "$work/runtime" "$work/nowhere"
printf 'autospawn = no\n' >"$work/nowhere/client.conf"
# No sound server: the program has a line to say at once.
user=(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS=disabled:
    XDG_RUNTIME_DIR="$work/runtime" PULSE_SERVER="unix:$work/nowhere/none"
    PULSE_CLIENTCONFIG="$work/nowhere/client.conf")

# start_with_stderr MODE DISPLAY: starts the program with stderr a pipe that is full and never
# read ("full") or whose read end is closed ("closed"); its pid lands in $work/pid and, once it
# has ended, its wait status (as the shell gives it: 128+N for signal N) in $work/status.
start_with_stderr() {
    rm -f "$work/pid" "$work/status"
    DISPLAY=$2 "${user[@]}" python3 - "$1" "$program" "$work" <<'EOF' &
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

for mode in full closed; do
    # Closed with Ctrl+Q.
    start_xvfb
    start_with_stderr "$mode" "$xvfb_display"
    window=$(wait_for_window "$xvfb_display")
    if [ -z "$window" ]; then
        fail "stderr $mode: no window (status $(ended_within 1))"
    else
        DISPLAY=$xvfb_display xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+q
        status=$(ended_within 3)
        [ "$status" = 0 ] || fail "stderr $mode: Ctrl+Q gave status '${status:-still running}'"
    fi
    kill -KILL "$(cat "$work/pid")" 2>/dev/null
    kill -KILL -- "-$xvfb_group" 2>/dev/null

    # The X server killed under it.
    start_xvfb
    start_with_stderr "$mode" "$xvfb_display"
    if [ -z "$(wait_for_window "$xvfb_display")" ]; then
        fail "stderr $mode: no window (status $(ended_within 1))"
    else
        kill -KILL -- "-$xvfb_group"
        status=$(ended_within 3)
        [ "$status" = 1 ] || fail "stderr $mode, X server killed: status '${status:-still running}'"
    fi
    kill -KILL "$(cat "$work/pid")" 2>/dev/null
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
