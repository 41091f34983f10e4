#!/usr/bin/env bash
# Builds the game as the README says a release is built, from the sources, twice: with Debian's
# build flags, and with the project's own hardening flags and every install place overridden.
# The first is packaged under two umasks (the same bytes), checked with lintian, hardening-check
# and the freedesktop validators, unpacked and played under a private X server; both are
# installed into scratch folders, checked file by file and uninstalled again.
# Usage: deb_package_test.sh SOURCE_DIR VERSION
set -euo pipefail

source_dir=$1
version=$2
app_id=example.korvelin.Korvelin
skip=77
jobs=${KORVELIN_JOBS:-4}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

missing=()
for tool_and_package in cpack:cmake dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev lintian:lintian \
    desktop-file-validate:desktop-file-utils appstreamcli:appstream Xvfb:xvfb xdotool:xdotool \
    hardening-check:devscripts mandoc:mandoc; do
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

# build NAME CMAKE_OPTION...: a Release build of the game alone, warnings as errors.
build() {
    local name=$1
    shift
    echo "== building $name"
    cmake -S "$source_dir" -B "$scratch/$name" -DCMAKE_BUILD_TYPE=Release -DKORVELIN_TESTS=OFF \
        -DKORVELIN_WERROR=ON "$@" >"$scratch/$name.log" 2>&1 &&
        cmake --build "$scratch/$name" -j "$jobs" >>"$scratch/$name.log" 2>&1 ||
        { tail -n 40 "$scratch/$name.log"; fail "the $name build failed"; }
}

# harden_check PROGRAM: hardening-check finds every protection. Debian 12 builds nothing with
# control-flow protection (its C library's start files have none), so that one may be missing.
harden_check() {
    hardening-check "$1" >"$scratch/hardening.txt" 2>&1 || true
    cat "$scratch/hardening.txt"
    if grep -E ': no\b' "$scratch/hardening.txt" | grep -vq '^ Control flow integrity:'; then
        fail "$1 is not hardened"
    fi
}

# The umask of whoever builds the package must not show in it.
build debian
declare -A debs
for mask in 022 002; do
    (umask $mask && SOURCE_DATE_EPOCH=1766404800 cpack -G DEB -B "$scratch/out-$mask" \
        --config "$scratch/debian/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1) ||
        { cat "$scratch/cpack.log"; fail "cpack could not build the package under umask $mask"; }
    found=("$scratch/out-$mask"/*.deb)
    if [ ${#found[@]} -ne 1 ] || [ ! -f "${found[0]}" ]; then
        fail "expected one .deb, found: ${found[*]}"
    fi
    debs[$mask]=${found[0]}
    echo "== lintian --pedantic, umask $mask"
    lintian_status=0
    lintian --pedantic --tag-display-limit 0 "${debs[$mask]}" >"$scratch/lintian.txt" 2>&1 ||
        lintian_status=$?
    cat "$scratch/lintian.txt"
    if grep -qE '^[EWP]: ' "$scratch/lintian.txt"; then fail "lintian has tags under umask $mask"; fi
    [ $lintian_status -le 1 ] || fail "lintian could not check the package (exit $lintian_status)"
done
cmp "${debs[022]}" "${debs[002]}" || fail "the package built under umask 002 differs from 022's"
deb=${debs[022]}
[[ $(basename "$deb") == korvelin_${version}_*.deb ]] ||
    fail "the package is named $(basename "$deb"), not korvelin_${version}_<arch>.deb"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
echo "== hardening-check"
harden_check "$root/usr/lib/korvelin/korvelin"
echo "== mandoc -T lint"
gzip -dc "$root/usr/share/man/man6/korvelin.6.gz" >"$scratch/korvelin.6"
mandoc -T lint "$scratch/korvelin.6" || fail "mandoc finds faults in the manual"
grep -qF '.I /usr/lib/korvelin/buzz.wav' "$scratch/korvelin.6" ||
    fail "the manual does not name the installed sounds"

echo "== desktop entry and metainfo"
desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
[ -f "$desktop" ] || fail "no desktop entry at /usr/share/applications/$app_id.desktop"
[ -f "$metainfo" ] || fail "no metainfo at /usr/share/metainfo/$app_id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
[ -z "$(desktop-file-validate "$desktop")" ] || fail "desktop-file-validate has hints"
appstreamcli validate --pedantic --no-net "$metainfo" >"$scratch/appstream.txt" 2>&1 ||
    { cat "$scratch/appstream.txt"; fail "appstreamcli rejects the metainfo"; }
cat "$scratch/appstream.txt"
# Debian 12's AppStream 0.16 does not know the 1.0 developer tag yet, and the example id is
# not under a real top-level domain; anything else it says is a fault.
if grep -E '^[EWIP]: ' "$scratch/appstream.txt" |
    grep -vE ' (unknown-tag developer|cid-maybe-not-rdns|cid-contains-uppercase-letter)( |$)'; then
    fail "appstreamcli has remarks on the metainfo"
fi
for name in Icon TryExec Exec; do
    grep -q "^$name=" "$desktop" || fail "the desktop entry has no $name="
done
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry's icon is not named $app_id"
grep -q "<icon type=\"stock\">$app_id</icon>" "$metainfo" || fail "the metainfo names no $app_id icon"

echo "== installed files"
for size in 16 32 48 64 128 256; do
    [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" ] ||
        fail "no ${size}x${size} icon named $app_id"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable icon"
cmp "$root/usr/share/doc/korvelin/copyright" "$source_dir/packaging/copyright" ||
    fail "the copyright file is not installed"
# The licence in the copyright file is the one in LICENSE, word for word.
diff <(awk '/^$/ { inside = 0 } inside { sub(/^ /, ""); sub(/^\.$/, ""); print }
        prev == "" && $0 == "License: MIT" { inside = 1 } { prev = $0 }' \
        "$source_dir/packaging/copyright") <(sed -n '/^Permission/,$p' "$source_dir/LICENSE") ||
    fail "the copyright file's MIT licence is not LICENSE's"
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

# check_install PREFIX ROOT PROGRAM_DIR COMMAND_DIR DATA_DIR: every file is where it belongs
# under ROOT (DESTDIR and prefix), the links are relative and lead to the program and the sounds.
check_install() {
    local prefix=$1 top=$2 program_dir=$3 command_dir=$4 data_dir=$5 cue path
    local expected=("$program_dir/korvelin" "$command_dir/korvelin" "$data_dir/buzz.wav"
        "$data_dir/puff.wav" "share/applications/$app_id.desktop"
        "share/metainfo/$app_id.metainfo.xml" "share/icons/hicolor/scalable/apps/$app_id.svg"
        "share/man/man6/korvelin.6.gz" share/doc/korvelin/copyright share/doc/korvelin/changelog.gz)
    for size in 16 32 48 64 128 256; do
        expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
    done
    if [ "$data_dir" != "$program_dir" ]; then
        expected+=("$program_dir/buzz.wav" "$program_dir/puff.wav")
    fi
    diff <(printf '%s\n' "${expected[@]/#/$prefix/}" | sort) \
        <(cd "$top$prefix" && find . ! -type d | sed "s|^\\.|$prefix|" | sort) ||
        fail "the install under $prefix is not the expected files"
    for path in "$command_dir/korvelin" "$program_dir/buzz.wav" "$program_dir/puff.wav"; do
        [ "$data_dir" = "$program_dir" ] && [[ $path == *.wav ]] && continue
        [ -L "$top$prefix/$path" ] || fail "$path is not a link"
        [[ $(readlink "$top$prefix/$path") != /* ]] || fail "$path links to an absolute path"
    done
    [ "$(readlink -f "$top$prefix/$command_dir/korvelin")" = \
        "$(readlink -f "$top$prefix/$program_dir/korvelin")" ] || fail "the command leads elsewhere"
    for cue in buzz.wav puff.wav; do
        cmp "$top$prefix/$program_dir/$cue" "$source_dir/assets/$cue" ||
            fail "$cue beside the program is not the game's sound"
    done
    gzip -dc "$top$prefix/share/man/man6/korvelin.6.gz" | grep -qF ".I ${prefix//-/\\-}/${data_dir//-/\\-}/buzz.wav" ||
        fail "the manual does not name $prefix/$data_dir/buzz.wav"
}

echo "== install into DESTDIR, default places, and uninstall"
stage=$scratch/stage
mkdir "$stage"
DESTDIR=$stage cmake --install "$scratch/debian" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "the install failed"; }
check_install /usr/local "$stage" lib/korvelin games lib/korvelin
DESTDIR=$stage cmake --build "$scratch/debian" --target uninstall >"$scratch/uninstall.log" 2>&1 ||
    { cat "$scratch/uninstall.log"; fail "uninstall failed"; }
[ -z "$(ls -A "$stage")" ] || fail "uninstall left: $(cd "$stage" && find . | head)"

echo "== install under ~/.local, own flags and every place overridden, and uninstall"
build own -DKORVELIN_DPKG_BUILDFLAGS=OFF -DKORVELIN_INSTALL_COMMANDDIR=bin \
    -DKORVELIN_INSTALL_PROGRAMDIR=libexec/korvelin -DKORVELIN_INSTALL_DATADIR=share/korvelin
home=$scratch/home
local_prefix=$home/.local
# Folders the install finds already there: one holds another program's entry, one is empty.
mkdir -p "$local_prefix/share/applications" "$local_prefix/bin"
touch "$local_prefix/share/applications/other.desktop"
cmake --install "$scratch/own" --prefix "$local_prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "the install failed"; }
rm "$local_prefix/share/applications/other.desktop"
check_install "$local_prefix" "" libexec/korvelin bin share/korvelin
touch "$local_prefix/share/applications/other.desktop"
harden_check "$local_prefix/libexec/korvelin/korvelin"
# The menu shows an entry only when its TryExec and Exec are found in PATH.
for name in TryExec Exec; do
    command=$(sed -n "s/^$name=\([^ ]*\).*/\1/p" "$local_prefix/share/applications/$app_id.desktop")
    [ "$(PATH=$local_prefix/bin:/usr/bin:/bin command -v "$command")" = "$local_prefix/bin/korvelin" ] ||
        fail "the entry's $name=$command is not the installed command with ~/.local/bin in PATH"
done
# Moved elsewhere, the tree still leads to the program and its sounds.
mv "$local_prefix" "$home/moved"
for cue in buzz.wav puff.wav; do
    cmp "$home/moved/libexec/korvelin/$cue" "$source_dir/assets/$cue" ||
        fail "moved, the program's $cue does not lead to the sound"
done
mv "$home/moved" "$local_prefix"
cmake --build "$scratch/own" --target uninstall >"$scratch/uninstall.log" 2>&1 ||
    { cat "$scratch/uninstall.log"; fail "uninstall failed"; }
left=$(cd "$home" && find . | sort | tr '\n' ' ')
[ "$left" = ". ./.local ./.local/bin ./.local/share ./.local/share/applications ./.local/share/applications/other.desktop " ] ||
    fail "uninstall left or removed the wrong things: $left"
echo "the releases are hardened and install and uninstall cleanly"
