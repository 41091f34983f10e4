#!/usr/bin/env bash
# Builds the .deb from a finished build tree, checks it with lintian and the freedesktop
# validators, then unpacks it into a scratch folder and plays the game from there under a
# private X server.
# Usage: deb_package_test.sh BUILD_DIR VERSION
set -euo pipefail

build_dir=$1
version=$2
app_id=example.korvelin.Korvelin
skip=77

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

missing=()
for tool_and_package in cpack:cmake dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev lintian:lintian \
    desktop-file-validate:desktop-file-utils appstreamcli:appstream Xvfb:xvfb xdotool:xdotool; do
    command -v "${tool_and_package%%:*}" >/dev/null || missing+=("${tool_and_package#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP: this test needs the Debian packages ${missing[*]}" >&2
    exit $skip
fi

scratch=$(mktemp -d -t korvelin-deb.XXXXXX)
game_pid=
xvfb_pid=
cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

echo "== building the package"
cpack -G DEB -B "$scratch/out" --config "$build_dir/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack could not build the package"; }
debs=("$scratch"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one .deb, found: ${debs[*]}"
fi
deb=${debs[0]}
[[ $(basename "$deb") == korvelin_${version}_*.deb ]] ||
    fail "the package is named $(basename "$deb"), not korvelin_${version}_<arch>.deb"

echo "== lintian $(basename "$deb")"
lintian_status=0
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1 || lintian_status=$?
cat "$scratch/lintian.txt"
if grep -q '^E: ' "$scratch/lintian.txt"; then fail "lintian reports errors"; fi
[ $lintian_status -le 1 ] || fail "lintian could not check the package (exit $lintian_status)"

root=$scratch/root
dpkg-deb -x "$deb" "$root"

echo "== desktop entry and metainfo"
desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
[ -f "$desktop" ] || fail "no desktop entry at /usr/share/applications/$app_id.desktop"
[ -f "$metainfo" ] || fail "no metainfo at /usr/share/metainfo/$app_id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"

echo "== installed files"
for size in 16 32 48 64 128 256; do
    [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/korvelin.png" ] ||
        fail "no ${size}x${size} icon"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/korvelin.svg" ] || fail "no scalable icon"
command=$root/usr/games/korvelin
[ -L "$command" ] || fail "/usr/games/korvelin is not a link"
[[ $(readlink "$command") != /* ]] || fail "/usr/games/korvelin links to an absolute path"
program=$(readlink -f "$command")
[ "$program" = "$(readlink -f "$root")/usr/lib/korvelin/korvelin" ] ||
    fail "/usr/games/korvelin leads to $program"
for cue in buzz.wav puff.wav; do
    [ -f "$(dirname "$program")/$cue" ] || fail "$cue is not beside the program"
done

echo "== command line"
got=$(env -u DISPLAY -u WAYLAND_DISPLAY "$command" --version) || fail "--version failed"
[ "$got" = "korvelin $version" ] || fail "--version printed '$got', not 'korvelin $version'"
# Every option the usage names is in the manual.
manual=$(gzip -dc "$root/usr/share/man/man6/korvelin.6.gz")
usage=$(env -u DISPLAY -u WAYLAND_DISPLAY "$command" --help) || fail "--help failed"
for option in $(grep -oE -- '(^|[][ ,|])--?[a-z][a-z-]*' <<<"$usage" | tr -d '][ ,|'); do
    grep -qF -- "${option//-/\\-}" <<<"$manual" || fail "the manual does not mention $option"
done

echo "== playing the unpacked game under a private X server"
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
display=
read -r -t 20 display <"$scratch/display" || true
[ -n "$display" ] || { cat "$scratch/xvfb.log"; fail "Xvfb did not start"; }

# No sound server, and none started on demand: then the only lines naming a sound file are
# about the file itself.
mkdir -m 700 "$scratch/runtime" "$scratch/home"
echo "autospawn = no" >"$scratch/pulse-client.conf"
DISPLAY=:$display XDG_RUNTIME_DIR=$scratch/runtime HOME=$scratch/home QT_QPA_PLATFORM=xcb \
    PULSE_CLIENTCONFIG=$scratch/pulse-client.conf PULSE_SERVER=unix:$scratch/runtime/none \
    "$command" 2>"$scratch/game.log" &
game_pid=$!
window=$(DISPLAY=:$display timeout 30 xdotool search --sync --name '^Korvelin$' | head -n 1) || true
[ -n "$window" ] || { cat "$scratch/game.log"; fail "the game's window did not appear"; }

# Ctrl+Q must end it: a sound that never finished loading would hang it at exit.
DISPLAY=:$display xdotool windowfocus --sync "$window" key ctrl+q
exit_status=0
timeout 20 tail --pid="$game_pid" -f /dev/null || fail "the game did not quit on Ctrl+Q"
wait "$game_pid" || exit_status=$?
game_pid=
cat "$scratch/game.log"
[ $exit_status -eq 0 ] || fail "the game exited with status $exit_status"
if grep -E 'buzz\.wav|puff\.wav' "$scratch/game.log"; then
    fail "the unpacked game could not use its sound files"
fi
echo "the package installs, starts and quits cleanly"
