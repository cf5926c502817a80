#!/bin/sh
# zq37util.exe's "Speeds" and "Sessions" windows under wine, on a virtual
# display: drive_sessions.exe chooses the sessions of a log of two in
# "Speeds" and leaves a stretch out and puts it back; then it opens
# "Sessions" from the main window on a library of its own (ZQ37_LIBRARY),
# adds a folder of logs, writes a note in place, filters, sorts, opens a
# session's Speeds window, forgets a session, exports the table, and leaves
# a stretch out of a session, which the library keeps. The screenshots are
# kept as WORK_DIR/shots/sessions.png and speeds-left-out.png.
#
#   wine_sessions_test.sh WINE_RUN PREFIX ZQ37UTIL_EXE DRIVE_EXE WORK_DIR
#
# Exit status 77 (skipped) when Xvfb, openbox or ImageMagick's import is not
# installed (scripts/setup --windows installs them). As in the window's
# other test, the wine server is restarted with the display and again
# without one at the end, for the tests that follow.
set -eu
wine_run=$1 prefix=$2 util=$3 drive=$4 work=$5
for tool in Xvfb openbox import; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work/shots"
cd "$work"
wine_quiet() { "$wine_run" --prefix "$prefix" "$@"; }
display=:$((30 + $$ % 30))
xvfb_pid= wm_pid= util_pid=
# Z:\ is the root of the Unix file system under wine.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
wine_shown() {
  DISPLAY=$display WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
    ZQ37_LIBRARY="$(windows_path "$work/library.sqlite3")" wine "$@"
}
stop() { [ -z "$1" ] || { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }; }
finish() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  stop "$util_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
  wine_quiet --stop
  wine_quiet --start
}
trap finish EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

wine_quiet --stop
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1

: >drive.out
wine_shown "$util" >util.out 2>&1 &
util_pid=$!
wine_shown "$drive" "$(windows_path "$work/logs")" "$(windows_path "$work/sessions.csv")" \
  "$(windows_path "$work/shots")" >drive.out 2>&1 &
drive_pid=$!
# Each "shot NAME X Y WIDTH HEIGHT" is answered with the picture of that
# part of the screen (the title bar above it too) and NAME.done.
while kill -0 "$drive_pid" 2>/dev/null; do
  tr -d '\r' <drive.out | sed -n 's/^shot //p' | while read -r name x y w h; do
    [ -e "shots/$name.done" ] && continue
    sleep 1
    top=$((y > 30 ? y - 30 : 0))
    DISPLAY=$display import -window root -crop "${w}x$((h + y - top))+$x+$top" +repage \
      "shots/$name.png"
    touch "shots/$name.done"
  done
  sleep 0.2
done
status=0
wait "$drive_pid" || status=$?
tr -d '\r' <drive.out | grep -v '^shot '
[ "$status" -eq 0 ] || fail "drive_sessions.exe exited with $status"
for shot in sessions speeds-left-out; do
  [ -s "shots/$shot.png" ] || fail "no screenshot $shot.png"
  echo "screenshot: $work/shots/$shot.png"
done
echo "PASSED"
