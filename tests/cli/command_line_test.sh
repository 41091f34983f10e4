#!/usr/bin/env bash
# The command line: --version and --help answer without a display, a missing display is said
# plainly, and other arguments leave the game to start as usual.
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

out=$("${no_display[@]}" "$program" --help 2>/dev/null) || fail "--help exited $?"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 2 ] || fail "--help printed not two lines: $out"
[[ $out == "Usage: korvelin"* ]] || fail "--help does not start with the usage: $out"

"${no_display[@]}" timeout 10 "$program" >/dev/null 2>"$scratch/err"
status=$?
[ "$status" -eq 1 ] || fail "without a display it exited $status, not 1"
grep -q "no display" "$scratch/err" || fail "without a display it said: $(cat "$scratch/err")"
[ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "without a display it said more than one line"

# Still running after two seconds means the game started; timeout's 124 says so.
for arguments in "-platform offscreen" "--no-such-option -platform offscreen"; do
    # shellcheck disable=SC2086
    "${no_display[@]}" timeout 2 "$program" $arguments >/dev/null 2>&1
    status=$?
    [ "$status" -eq 124 ] || fail "'$arguments' did not start the game (exit $status)"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "command line: all checks passed"
