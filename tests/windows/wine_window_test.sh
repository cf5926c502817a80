#!/bin/sh
# zq37util.exe under wine, on a virtual display: drive_window.exe connects
# it to zq37-sim through COM5, downloads the log (which must equal the
# simulated log), opens its "Speeds", converts logs with a stand-in GPSBabel
# (converter_stand_in.exe, found on PATH as gpsbabel.exe) and without it,
# cancels a second download, loads a log of 262,144 records into "Browse",
# clears the memo after its question, disconnects and exits. A screenshot of
# each page is kept in WORK_DIR/shots.
#
#   wine_window_test.sh WINE_RUN PREFIX ZQ37UTIL_EXE DRIVE_EXE CONVERTER_EXE HOST_SIM HOST_ZQ37
#                       WORK_DIR
#
# Exit status 77 (skipped) when Xvfb, openbox or ImageMagick's import is not
# installed (scripts/setup --windows installs them). As in the download
# test, the pseudo-terminal is mapped to COM5 afresh and the wine server
# restarted; the window needs a server started with the display, so it is
# started again without one at the end for the tests that follow.
set -eu
wine_run=$1 prefix=$2 util=$3 drive=$4 converter=$5 sim=$6 host_zq37=$7 work=$8
for tool in Xvfb openbox import; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work/shots" "$work/bin"
cd "$work"
cp "$converter" bin/gpsbabel.exe
wine_quiet() { "$wine_run" --prefix "$prefix" "$@"; }
display=:$((60 + $$ % 30))
sim_pid= xvfb_pid= wm_pid= util_pid=

# The display's programs run in the prefix as wine-run would run them, but
# with the display, and the stand-in converter's folder first on PATH.
wine_shown() {
  DISPLAY=$display WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
    WINEPATH="$(windows_path "$work/bin")" wine "$@"
}
stop() { [ -z "$1" ] || { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }; }
finish() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  stop "$util_pid"
  stop "$sim_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
  wine_quiet reg delete 'HKLM\Software\Wine\Ports' /v COM5 /f >/dev/null 2>&1 || true
  wine_quiet --stop
  wine_quiet --start
}
trap finish EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}
# Z:\ is the root of the Unix file system under wine.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

"$host_zq37" download --simulate -o reference.sbp </dev/null >host.out 2>&1 ||
  fail "the Linux download of the reference failed: $(cat host.out)"

# Paced like a slow link, so that a download lasts long enough to cancel.
"$sim" --bps 8000 >sim.out 2>sim.err &
sim_pid=$!
i=0
while [ ! -s sim.out ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
pty=$(head -n 1 sim.out)
case "$pty" in /dev/*) ;; *) fail "zq37-sim did not start within 10 s: $(cat sim.out sim.err)" ;; esac
wine_quiet reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$pty" /f >/dev/null 2>&1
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
wine_shown "$drive" COM5 "$(windows_path "$work/window.sbp")" "$(windows_path "$work/big.sbp")" \
  "$(windows_path "$work/shots")" "$(windows_path "$work/bin/gpsbabel.exe")" >drive.out 2>&1 &
drive_pid=$!
# Each "shot NAME" the driver prints is answered with the picture and NAME.done.
while kill -0 "$drive_pid" 2>/dev/null; do
  for name in $(tr -d '\r' <drive.out | sed -n 's/^shot //p'); do
    [ -e "shots/$name.done" ] && continue
    sleep 1
    DISPLAY=$display import -window root -trim +repage "shots/$name.png"
    touch "shots/$name.done"
  done
  sleep 0.2
done
status=0
wait "$drive_pid" || status=$?
tr -d '\r' <drive.out | grep -v '^shot '
[ "$status" -eq 0 ] || fail "drive_window.exe exited with $status"
cmp reference.sbp window.sbp || fail "the window's download differs from the simulated log"
echo "window.sbp: $(wc -c <window.sbp) bytes, equal to the simulated log"
echo "screenshots: $(ls shots/*.png | tr '\n' ' ')"
echo "PASSED"
