# shellcheck shell=bash
# Shared by the scripts that run the real program on private servers: source it, do not run it.
# Each server leads a process group of its own, so whatever it spawned ends with the script.
set -u

work=$(mktemp -d)
chmod 700 "$work"
groups=()
failures=0

cleanup() {
    local group
    for group in "${groups[@]}"; do
        kill -TERM -- "-$group" 2>/dev/null
    done
    sleep 0.2
    for group in "${groups[@]}"; do
        kill -KILL -- "-$group" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

skip() {
    echo "$(basename "$0") skipped: $1" >&2
    exit 77
}

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Ends the script with the count of failed checks.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failed" >&2
        exit 1
    fi
    echo "$(basename "$0"): all checks passed"
}

need() {
    command -v "$1" >/dev/null || skip "$1 is not installed (Debian package $2)"
}

# A private X server: its display (":N") in xvfb_display, its process group in xvfb_group. Xvfb
# picks a free display and writes its number to the descriptor it is given.
start_xvfb() {
    local log="$work/xvfb.log" number="$work/xvfb.display"
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number" 2>"$log" &
    xvfb_group=$!
    groups+=("$xvfb_group")
    for _ in $(seq 100); do
        grep -q '^[0-9][0-9]*$' "$number" && break
        sleep 0.05
    done
    if ! grep -q '^[0-9][0-9]*$' "$number"; then
        cat "$log" >&2
        skip "Xvfb did not start"
    fi
    # shellcheck disable=SC2034 # for the scripts that source this
    xvfb_display=:$(head -n 1 "$number")
}

# A private sound server with a null sink, so that the program has sound and says nothing about
# its absence; pulse_environment holds the variables that lead a client to it.
start_pulseaudio() {
    local dir="$work/pulse"
    mkdir -m 700 "$dir"
    printf 'autospawn = no\n' >"$dir/client.conf"
    HOME=$dir XDG_RUNTIME_DIR=$dir setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 \
        --use-pid-file=no --realtime=no --high-priority=no --log-target=stderr \
        --load="module-null-sink sink_name=null" \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
        2>"$dir/log" &
    groups+=($!)
    for _ in $(seq 100); do
        [ -S "$dir/native" ] && break
        sleep 0.05
    done
    if ! [ -S "$dir/native" ]; then
        cat "$dir/log" >&2
        skip "pulseaudio did not start"
    fi
    # shellcheck disable=SC2034 # for the scripts that source this
    pulse_environment=(PULSE_SERVER="unix:$dir/native" PULSE_CLIENTCONFIG="$dir/client.conf")
}

# wait_for_window DISPLAY: the id of the game's window once it is visible there, or nothing
# after ten seconds.
wait_for_window() {
    DISPLAY=$1 timeout 10 xdotool search --sync --onlyvisible --name '^Korvelin$' 2>/dev/null |
        head -n 1
}
