#!/usr/bin/env bash
# Runs a command beside the real screen reader: a private X server with a window manager, a
# private D-Bus session with its own accessibility bus, a private PulseAudio whose sinks play
# into nothing at the pace of a sound card, speech-dispatcher with Debian's own settings speaking
# into one of them, and Orca writing everything it says to its debug log.
#   with_orca.sh COMMAND [ARGS...]
# The command finds DISPLAY, DBUS_SESSION_BUS_ADDRESS and PULSE_SERVER set, ORCA_LOG naming
# Orca's debug log, SPEECHD_LOG speech-dispatcher's, and WORK a private folder that is removed
# afterwards. The speech goes to the left channel of the sink "mix", everything else (the game's
# sounds) to its right channel: a recording of "mix.monitor" holds both on one clock. Exits 77
# (skipped), with the reason, when something it needs is missing or will not start; otherwise
# with the command's status.
set -u

launcher=/usr/libexec/at-spi-bus-launcher

skip() {
    echo "orca rig skipped: $1" >&2
    exit 77
}

for tool in Xvfb:xvfb dbus-daemon:dbus-daemon dbus-send:dbus-bin openbox:openbox xprop:x11-utils \
    gsettings:libglib2.0-bin speech-dispatcher:speech-dispatcher orca:orca script:bsdutils \
    pulseaudio:pulseaudio pacat:pulseaudio-utils pactl:pulseaudio-utils pgrep:procps; do
    command -v "${tool%%:*}" >/dev/null ||
        skip "${tool%%:*} is not installed (Debian package ${tool#*:})"
done
[ $# -gt 0 ] && command -v "$1" >/dev/null || skip "there is no command ${1:-} to run"
[ -x "$launcher" ] || skip "$launcher is not installed (Debian package at-spi2-core)"
[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] ||
    skip "speech-dispatcher has no espeak-ng module (Debian package speech-dispatcher-espeak-ng)"

WORK=$(mktemp -d)
chmod 700 "$WORK"
# Each long-lived child leads a process group of its own, so whatever it spawned ends with it.
groups=()
cleanup() {
    local group
    # What the children say as they are stopped is of no interest.
    exec 2>/dev/null
    for group in "${groups[@]}"; do
        kill -TERM -- "-$group" 2>/dev/null
    done
    sleep 0.3
    for group in "${groups[@]}"; do
        kill -KILL -- "-$group" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# waits_for SECONDS COMMAND...: true once the command succeeds, false if it never does in time.
waits_for() {
    local tries=$(($1 * 10))
    shift
    for _ in $(seq "$tries"); do
        "$@" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

show_log() {
    echo "--- $1:" >&2
    tail -n 30 "$2" >&2
}

# A home of its own: Orca's settings, the keyfile settings store and every cache stay in here.
export HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/run
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# No dconf service runs here.
export GSETTINGS_BACKEND=keyfile
unset AT_SPI_BUS_ADDRESS SESSION_MANAGER DBUS_SYSTEM_BUS_ADDRESS

# Xvfb picks a free display and writes its number to the descriptor it is given.
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" \
    2>"$WORK/xvfb.log" &
groups+=($!)
waits_for 10 grep -q '^[0-9][0-9]*$' "$WORK/display" || {
    show_log "Xvfb" "$WORK/xvfb.log"
    skip "Xvfb did not start"
}
export DISPLAY=:$(head -n 1 "$WORK/display")

setsid dbus-daemon --session --nofork --address="unix:path=$WORK/bus" \
    >"$WORK/dbus.log" 2>&1 &
groups+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/bus
waits_for 10 dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetId >/dev/null || {
    show_log "dbus-daemon" "$WORK/dbus.log"
    skip "the private D-Bus session did not start"
}

setsid "$launcher" --launch-immediately >"$WORK/at-spi.log" 2>&1 &
groups+=($!)
waits_for 10 bash -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus |
    grep -q "boolean true"' || {
    show_log "at-spi-bus-launcher" "$WORK/at-spi.log"
    skip "the accessibility bus did not start"
}

gsettings set org.gnome.desktop.interface toolkit-accessibility true &&
    gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true ||
    skip "gsettings cannot write its keyfile (Debian package gsettings-desktop-schemas)"

setsid openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
groups+=($!)
waits_for 10 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || {
    show_log "openbox" "$WORK/openbox.log"
    skip "openbox did not start"
}

# A sound card that plays into nothing, so that speech takes the time it takes to hear. ALSA's
# null device swallows speech at once, and the queue of what is still to be said never forms.
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse-native PULSE_CLIENTCONFIG=$WORK/pulse-client.conf
echo "autospawn = no" >"$PULSE_CLIENTCONFIG"
setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --realtime=no \
    --high-priority=no --log-target=stderr \
    --load="module-null-sink sink_name=mix channels=2 rate=44100 format=s16le norewinds=1" \
    --load="module-remap-sink sink_name=speech master=mix channels=1 channel_map=mono \
master_channel_map=front-left remix=no" \
    --load="module-remap-sink sink_name=game master=mix channels=1 channel_map=mono \
master_channel_map=front-right remix=no" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse-native" \
    >/dev/null 2>"$WORK/pulseaudio.log" &
groups+=($!)
waits_for 10 pactl info >/dev/null || {
    show_log "pulseaudio" "$WORK/pulseaudio.log"
    skip "the private PulseAudio did not start"
}
pactl set-default-sink game >/dev/null
# An idle null sink hands its monitor nothing: a stream of zeros keeps it, and its clock, going.
setsid bash -c 'exec pacat --playback --device=mix --raw --format=s16le --channels=2 \
    --rate=44100 --latency-msec=20 </dev/zero' >/dev/null 2>&1 &
groups+=($!)

# Debian's own settings (punctuation, rate, the espeak-ng module), with the speech sent to its
# sink and every message and command it receives written to its log.
mkdir -p "$WORK/speechd-log"
cp -r /etc/speech-dispatcher "$WORK/speechd"
cat >>"$WORK/speechd/speechd.conf" <<'EOF'
AudioOutputMethod "pulse"
AudioPulseDevice "speech"
LogLevel 5
EOF
export SPEECHD_LOG=$WORK/speechd-log/speech-dispatcher.log
setsid speech-dispatcher -s -t 0 -C "$WORK/speechd" -S "$WORK/speechd.sock" \
    -L "$WORK/speechd-log" >"$WORK/speechd.out" 2>&1 &
groups+=($!)
export SPEECHD_ADDRESS=unix_socket:$WORK/speechd.sock
waits_for 10 test -S "$WORK/speechd.sock" || {
    show_log "speech-dispatcher" "$WORK/speechd.out"
    skip "speech-dispatcher did not start"
}
if command -v spd-say >/dev/null && ! timeout 10 spd-say -w "ready" >/dev/null 2>&1; then
    skip "speech-dispatcher does not speak through espeak-ng"
fi

# Orca starts only where no other Orca of the same user runs, on any display: another test's
# Orca is waited for.
waits_for 240 bash -c '! pgrep -u "$(id -u)" -x orca >/dev/null' ||
    skip "another Orca of this user still runs after four minutes (Orca allows one per user)"

# Orca writes its debug log through a buffer unless the log is a terminal, so it writes to a
# terminal that script(1) copies into the log line by line, as Orca goes.
export ORCA_LOG=$WORK/orca.log
setsid script --quiet --flush --command 'exec orca --debug-file=/dev/tty' "$ORCA_LOG" \
    </dev/null >"$WORK/orca.out" 2>&1 &
groups+=($!)
# Orca is listening once it has presented the desktop it started on.
waits_for 20 grep -q "SPEECH OUTPUT" "$ORCA_LOG" || {
    grep -q "Another screen reader process" "$WORK/orca.out" 2>/dev/null &&
        skip "another Orca of this user started at the same moment (Orca allows one per user)"
    show_log "orca" "$WORK/orca.out"
    [ -f "$ORCA_LOG" ] && show_log "orca's debug log" "$ORCA_LOG"
    skip "Orca did not start speaking"
}

export WORK
"$@"
