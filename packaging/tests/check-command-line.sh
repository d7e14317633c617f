#!/bin/sh
# The program's command line: help and version work without a display, an
# option it does not know ends it with exit code 2 and a message, and
# --data-dir takes the place of MOQUAN_HOME.
# Usage: check-command-line.sh <moquan executable> <project version>
set -u
EXE="$1"
VERSION="$2"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" MOQUAN_MUTE=1
mkdir -p "$HOME"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# Runs the program with no display at all; sets $rc, $out, $err.
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$EXE" "$@" \
        > "$WORK/out" 2> "$WORK/err"
    rc=$?
    out=$(cat "$WORK/out")
    err=$(cat "$WORK/err")
}

run --version
[ $rc -eq 0 ] || bad "--version: exit $rc ($err)"
[ "$out" = "墨泉进销存 $VERSION" ] || bad "--version printed '$out'"

for opt in --help -h; do
    run $opt
    [ $rc -eq 0 ] || bad "$opt: exit $rc ($err)"
    for want in "用法：" "选项：" "--data-dir <目录>" "MOQUAN_HOME" "--version"; do
        case "$out" in *"$want"*) ;; *) bad "$opt: no '$want' in: $out" ;; esac
    done
    # Qt's own options are accepted but are not ours to explain.
    case "$out" in *Usage*|*Options:*|*platform*) bad "$opt: English or Qt text in: $out" ;; esac
done

# Each wrong command line: exit 2, nothing on stdout, the offending word
# named on stderr together with the way to the help.
check_usage_error() {
    word="$1"; shift
    run "$@"
    [ $rc -eq 2 ] || bad "'$*': exit $rc, expected 2"
    [ -z "$out" ] || bad "'$*': printed on stdout: $out"
    case "$err" in *"$word"*"--help"*) ;; *) bad "'$*': message lacks '$word' or --help: $err" ;; esac
}
check_usage_error "--frobnicate" --frobnicate
check_usage_error "x" -x
check_usage_error "--data-dir" --data-dir
check_usage_error "数据目录不能为空" --data-dir ""
check_usage_error "somefile.txt" somefile.txt
check_usage_error "--version" --version=3
[ -e "$HOME/.local/share/moquan" ] && bad "a refused command line created the default data directory"

# --data-dir wins over MOQUAN_HOME, takes a relative path and one with
# blanks and Chinese, and Qt's own -platform still reaches Qt.
mkdir -p "$WORK/cwd"
( cd "$WORK/cwd" && MOQUAN_HOME="$WORK/env-home" "$EXE" -platform offscreen --data-dir "账本 一" \
      > "$WORK/run.log" 2>&1 ) &
pid=$!
want="$WORK/cwd/账本 一"
i=0
while [ $i -lt 60 ] && ! [ -s "$want/tarikemo.dll" ]; do sleep 0.25; i=$((i+1)); done
sleep 0.5
kill $pid 2>/dev/null
wait $pid 2>/dev/null
[ -s "$want/tarikemo.dll" ] || { bad "--data-dir: no database in '$want'"; cat "$WORK/run.log"; }
[ -s "$want/rivi.kemotari" ] || bad "--data-dir: no settings file in '$want'"
[ -e "$WORK/env-home" ] && bad "--data-dir: MOQUAN_HOME was used as well"

[ $fail -eq 0 ] && echo "command line ok"
exit $fail
