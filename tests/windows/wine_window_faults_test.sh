#!/bin/sh
# zq37util.exe under wine, on a virtual display, driven by
# drive_window_faults.exe through five cases, each with a fresh window:
#   1. the size kept in the registry is the size it starts at; grown,
#      maximised and restored, it keeps the new size at Exit;
#   2. zq37-sim stalled while Connect reads it, Cancel: back at once, no box;
#   3. zq37-sim silent during a download, Cancel half a second into the
#      window's asking again;
#   4. zq37-sim unplugged during a download: one box, the reason before it;
#   5. zq37-sim unplugged while Connect reads it: one box.
# A screenshot of the grown window is kept in WORK_DIR/shots.
#
#   wine_window_faults_test.sh WINE_RUN PREFIX ZQ37UTIL_EXE DRIVE_EXE HOST_SIM WORK_DIR
#
# Exit status 77 (skipped) without Xvfb, openbox or ImageMagick's import. As
# in the other wine tests the simulated watch's pseudo-terminal is mapped to
# COM5 and the wine server restarted for each watch; at the end the server
# is started again without a display for the tests that follow.
set -eu
wine_run=$1 prefix=$2 util=$3 drive=$4 sim=$5 work=$6
for tool in Xvfb openbox import; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work/shots"
cd "$work"
wine_quiet() { "$wine_run" --prefix "$prefix" "$@"; }
display=:$((60 + $$ % 30))
key='HKCU\SOFTWARE\KELMORA\ZQ37LINK'
sim_pid= xvfb_pid= wm_pid= util_pid=

wine_shown() {
  DISPLAY=$display WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
    wine "$@"
}
stop() { [ -z "$1" ] || { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }; }
finish() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  stop "$util_pid"
  stop "$sim_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
  wine_quiet reg delete 'HKLM\Software\Wine\Ports' /v COM5 /f >/dev/null 2>&1 || true
  wine_quiet reg delete "$key" /v WIDTH /f >/dev/null 2>&1 || true
  wine_quiet reg delete "$key" /v HEIGHT /f >/dev/null 2>&1 || true
  wine_quiet --stop
  wine_quiet --start
}
trap finish EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

# A simulated watch on COM5 (arguments: zq37-sim's), paced like a slow link.
start_watch() {
  stop "$sim_pid"
  rm -f sim.out unplugged
  "$sim" --bps 8000 "$@" >sim.out 2>sim.err &
  sim_pid=$!
  i=0
  while [ ! -s sim.out ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
  pty=$(head -n 1 sim.out)
  case "$pty" in /dev/*) ;; *) fail "zq37-sim did not start: $(cat sim.out sim.err)" ;; esac
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  wine_quiet reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$pty" /f >/dev/null 2>&1
  wine_quiet --stop
}

# One case: the window and the driver with these arguments. The driver's
# "shot NAME" lines are answered with a picture; MARKER (if any) is made
# once the simulated watch has quit (unplugged).
run_case() {
  name=$1
  shift
  : >"$name.out"
  wine_shown "$util" >"util-$name.out" 2>&1 &
  util_pid=$!
  wine_shown "$drive" "$@" >"$name.out" 2>&1 &
  drive_pid=$!
  while kill -0 "$drive_pid" 2>/dev/null; do
    if [ -n "$sim_pid" ] && [ ! -e unplugged ] && ! kill -0 "$sim_pid" 2>/dev/null; then
      touch unplugged
    fi
    for shot in $(tr -d '\r' <"$name.out" | sed -n 's/^shot //p'); do
      [ -e "shots/$shot.done" ] && continue
      sleep 1
      DISPLAY=$display import -window root -trim +repage "shots/$shot.png"
      touch "shots/$shot.done"
    done
    sleep 0.1
  done
  status=0
  wait "$drive_pid" || status=$?
  echo "--- $name"
  tr -d '\r' <"$name.out" | grep -v '^shot '
  [ "$status" -eq 0 ] || fail "$name: drive_window_faults.exe exited with $status"
  i=0
  while kill -0 "$util_pid" 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  stop "$util_pid"
  util_pid=
}

WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
wine_quiet reg add "$key" /v WIDTH /d 700 /f >/dev/null 2>&1
wine_quiet reg add "$key" /v HEIGHT /d 600 /f >/dev/null 2>&1
wine_quiet --stop

Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1

run_case size size 700 600 900 760 "$(windows_path "$work/shots")"
kept=$(wine_shown reg query "$key" 2>/dev/null | tr -d '\r' | awk '$1 == "WIDTH" || $1 == "HEIGHT" { printf "%s=%s ", $1, $3 }')
[ "$kept" = "HEIGHT=760 WIDTH=900 " ] || [ "$kept" = "WIDTH=900 HEIGHT=760 " ] ||
  fail "the registry keeps \"$kept\", not the grown 900 x 760"
echo "kept: $kept"

# Silent after the firmware version: the settings read waits in vain.
start_watch --stall-after 3
run_case cancel-connect cancel-connect COM5

# The connect takes 8 answers; the log area 1; the watch goes silent, or
# goes, after 2 blocks.
start_watch --stall-after 11
run_case cancel silent-cancel COM5 "$(windows_path "$work/cancelled.sbp")"
start_watch --vanish-after 11
run_case failed unplug-download COM5 "$(windows_path "$work/failed.sbp")" \
  "$(windows_path "$work/unplugged")"
# Gone after the firmware version: the settings read finds no watch.
start_watch --vanish-after 3
run_case connect unplug-connect COM5
echo "PASSED"
