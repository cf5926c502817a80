#!/bin/sh
# zq37util.exe's "Speeds" window under wine at a screen resolution other than
# 96 dpi, on a virtual display of a laptop's size: drive_speeds.exe opens it
# on a log of its own and checks that it fits the screen and that nothing in
# it is cut. The window's screenshot is kept as WORK_DIR/shots/speeds.png.
#
#   wine_speeds_dpi_test.sh WINE_RUN PREFIX DPI SCREEN ZQ37UTIL_EXE DRIVE_EXE WORK_DIR
#
# PREFIX is a wine prefix of this resolution's own (made here when new), so
# that no other test ever runs at it; SCREEN is the display's size, e.g.
# 1366x768. Exit status 77 (skipped) when Xvfb, openbox or ImageMagick's
# import is not installed.
set -eu
. "$(dirname "$0")/wine_display.sh"
wine_run=$1 prefix=$2 dpi=$3 screen=$4 util=$5 drive=$6 work=$7
need_display_tools
rm -rf "$work"
mkdir -p "$work/shots"
cd "$work"
wine_quiet() { "$wine_run" --prefix "$prefix" "$@"; }
display=:$((90 + $$ % 30))
xvfb_pid= wm_pid= util_pid=
wine_shown() {
  DISPLAY=$display WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
    wine "$@"
}
finish() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  stop "$util_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
}
trap finish EXIT

# Both places wine reads the resolution from; it takes them at its start.
wine_quiet --stop
wine_quiet --start
wine_quiet reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  >/dev/null 2>&1
wine_quiet reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
  /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wine_quiet --stop

start_display "$screen"

: >drive.out
wine_shown "$util" >util.out 2>&1 &
util_pid=$!
wine_shown "$drive" "$dpi" "$(windows_path "$work/sail.sbp")" "$(windows_path "$work/shots")" \
  >drive.out 2>&1 &
drive_pid=$!
answer_shots "$drive_pid"
status=0
wait "$drive_pid" || status=$?
tr -d '\r' <drive.out | grep -v '^shot '
[ "$status" -eq 0 ] || fail "drive_speeds.exe exited with $status"
[ -s shots/speeds.png ] || fail "no screenshot of the Speeds window"
echo "screenshot: $work/shots/speeds.png"
echo "PASSED"
