#!/usr/bin/env bash
# The command line: --version and --help answer without a display and say when their answer
# could not be written, a mistake is said in two lines with status 2, a missing display is said
# plainly, Qt's own options start the game with DISPLAY unset, and standard streams closed at the
# start are never reused.
set -u
program=$1
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$scratch")

out=$("${no_display[@]}" "$program" --version 2>"$scratch/err") || fail "--version exited $?"
[ "$out" = "korvelin 1.2" ] || fail "--version printed '$out'"
[ ! -s "$scratch/err" ] || fail "--version wrote to stderr: $(cat "$scratch/err")"

out=$("${no_display[@]}" "$program" --help 2>"$scratch/err") || fail "--help exited $?"
[[ $out == "Usage: korvelin"* ]] || fail "--help does not start with the usage: $out"
[ ! -s "$scratch/err" ] || fail "--help wrote to stderr: $(cat "$scratch/err")"
# Every option the program takes is in the help, Qt's display options too.
for option in --help --version -platform -display -qwindowgeometry -qwindowtitle -qwindowicon \
    -platformtheme -platformpluginpath -plugin -style -stylesheet -reverse -session -name \
    -visual -nograb -dograb -widgetcount; do
    grep -qE -- "(^|[ ,(])$option( |=|,|\)|$)" <<<"$out" || fail "--help does not list $option"
done

# A mistake on the command line: arguments | the first line. The second line is always the
# pointer to --help and the status 2, before any display is looked for (none is set here, so an
# attempt to open one would say "no display" and exit 1 instead).
mistakes=(
    "--bogus|unknown option '--bogus'"
    "-bogus|unknown option '-bogus'"
    "-x --version|unknown option '-x'"
    "--version --bogus|unknown option '--bogus'"
    "-platform offscreen --bogus|unknown option '--bogus'"
    "--no-such-option -platform offscreen|unknown option '--no-such-option'"
    "-ncols 16|unknown option '-ncols'"
    "--platform|option '--platform' needs a value"
    "-platform offscreen -qwindowtitle|option '-qwindowtitle' needs a value"
    "stray|unexpected argument 'stray'"
    "-|unexpected argument '-'"
    "-- --version|unexpected argument '--version'"
    "-- -platform offscreen|unexpected argument '-platform'"
)
for row in "${mistakes[@]}"; do
    IFS='|' read -r arguments expected <<<"$row"
    # shellcheck disable=SC2086
    "${no_display[@]}" timeout 10 "$program" $arguments >"$scratch/out" 2>"$scratch/err"
    status=$?
    [ "$status" -eq 2 ] || fail "'$arguments' exited $status, not 2: $(cat "$scratch/err")"
    [ ! -s "$scratch/out" ] || fail "'$arguments' wrote to stdout: $(cat "$scratch/out")"
    printf 'korvelin: %s\nTry '"'"'korvelin --help'"'"'.\n' "$expected" >"$scratch/want"
    cmp -s "$scratch/want" "$scratch/err" ||
        fail "'$arguments' said '$(cat "$scratch/err")', not '$(cat "$scratch/want")'"
done

# Answers that come after options Qt takes, and after the end of the options.
answers=(
    "-platform offscreen --version|korvelin 1.2"
    "--style=fusion -reverse --version|korvelin 1.2"
    "--version --|korvelin 1.2"
    "-h -- |Usage: korvelin [OPTION]..."
)
for row in "${answers[@]}"; do
    IFS='|' read -r arguments expected <<<"$row"
    # shellcheck disable=SC2086
    out=$("${no_display[@]}" "$program" $arguments 2>"$scratch/err" | head -n 1)
    [ "$out" = "$expected" ] || fail "'$arguments' answered '$out', not '$expected'"
    [ ! -s "$scratch/err" ] || fail "'$arguments' wrote to stderr: $(cat "$scratch/err")"
done

# An answer that cannot be written: a full disk, a closed stdout.
for option in --version --help; do
    for target in full closed; do
        if [ "$target" = full ]; then
            "${no_display[@]}" "$program" "$option" >/dev/full 2>"$scratch/err"
        else
            "${no_display[@]}" "$program" "$option" >&- 2>"$scratch/err"
        fi
        status=$?
        [ "$status" -eq 1 ] || fail "$option to a $target stdout exited $status, not 1"
        if [ "$(wc -l <"$scratch/err")" -ne 1 ] ||
            ! grep -q '^korvelin: .*standard output' "$scratch/err"; then
            fail "$option to a $target stdout said: $(cat "$scratch/err")"
        fi
    done
done

"${no_display[@]}" timeout 10 "$program" >/dev/null 2>"$scratch/err"
status=$?
[ "$status" -eq 1 ] || fail "without a display it exited $status, not 1"
grep -q "no display" "$scratch/err" || fail "without a display it said: $(cat "$scratch/err")"
[ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "without a display it said more than one line"

# Still running after two seconds means the game started; timeout's 124 says so.
# Every option Qt takes is left to it: with each, the game still starts.
platform_arguments=("-platform offscreen" "--platform offscreen" "-platform offscreen --"
    "-platform offscreen -qwindowgeometry 300x400+10+10" "--platform offscreen --geometry 300x400"
    "-platform offscreen -qwindowtitle Title" "-platform offscreen -title Title"
    "-platform offscreen -qwindowicon $scratch/none.png" "-platform offscreen -icon none"
    "-platform offscreen -platformtheme none" "-platform offscreen -platformpluginpath $scratch"
    "-platform offscreen -plugin none" "-platform offscreen -style fusion"
    "-platform offscreen --style=fusion" "-platform offscreen -stylesheet $scratch/none.qss"
    "-platform offscreen -stylesheet=$scratch/none.qss" "-platform offscreen -reverse"
    "-platform offscreen -session 1_2" "-platform offscreen -widgetcount"
    "-platform offscreen -name game" "-platform offscreen -visual 0x21"
    "-platform offscreen -nograb" "-platform offscreen --dograb"
    "-platform offscreen -qmljsdebugger=port:0"
    "-platform offscreen -display :0")
started=()
for arguments in "${platform_arguments[@]}"; do
    # shellcheck disable=SC2086
    "${no_display[@]}" timeout 2 "$program" $arguments >/dev/null 2>&1 &
    started+=($!)
done
for i in "${!platform_arguments[@]}"; do
    wait "${started[$i]}"
    status=$?
    [ "$status" -eq 124 ] || fail "'${platform_arguments[$i]}' did not start the game (exit $status)"
done

# Started with a standard stream closed, the program holds /dev/null in its place once it runs,
# not the first file or socket it opened (Qt's event loop opens an eventfd first).
offscreen=("${no_display[@]}" PULSE_SERVER=unix:"$scratch/none" "$program" -platform offscreen)
closed_game=()
"${offscreen[@]}" <&- >/dev/null 2>&1 &
closed_game[0]=$!
"${offscreen[@]}" >&- 2>/dev/null &
closed_game[1]=$!
"${offscreen[@]}" >/dev/null 2>&- &
closed_game[2]=$!
for stream in 0 1 2; do
    pid=${closed_game[$stream]}
    for _ in $(seq 200); do
        find "/proc/$pid/fd" -lname 'anon_inode:\[eventfd\]' 2>/dev/null | grep -q . && break
        sleep 0.05
    done
    held=$(readlink "/proc/$pid/fd/$stream")
    [ "$held" = /dev/null ] || fail "started with fd $stream closed, it holds '$held' there"
    kill "$pid" 2>/dev/null
    wait "$pid"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "command line: all checks passed"
