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
. "$(dirname "$0")/wine_display.sh"
wine_run=$1 prefix=$2 util=$3 drive=$4 work=$5
need_display_tools
rm -rf "$work"
mkdir -p "$work/shots"
cd "$work"
wine_quiet() { "$wine_run" --prefix "$prefix" "$@"; }
display=:$((30 + $$ % 30))
xvfb_pid= wm_pid= util_pid=
wine_shown() {
  DISPLAY=$display WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
    ZQ37_LIBRARY="$(windows_path "$work/library.sqlite3")" wine "$@"
}
finish() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  stop "$util_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
  wine_quiet --stop
  wine_quiet --start
}
trap finish EXIT

wine_quiet --stop
start_display 1280x1024

: >drive.out
wine_shown "$util" >util.out 2>&1 &
util_pid=$!
wine_shown "$drive" "$(windows_path "$work/logs")" "$(windows_path "$work/sessions.csv")" \
  "$(windows_path "$work/shots")" >drive.out 2>&1 &
drive_pid=$!
answer_shots "$drive_pid"
status=0
wait "$drive_pid" || status=$?
tr -d '\r' <drive.out | grep -v '^shot '
[ "$status" -eq 0 ] || fail "drive_sessions.exe exited with $status"
for shot in sessions speeds-left-out; do
  [ -s "shots/$shot.png" ] || fail "no screenshot $shot.png"
  echo "screenshot: $work/shots/$shot.png"
done
echo "PASSED"
