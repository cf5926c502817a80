#!/bin/sh
# zq37.exe under wine downloads the log of zq37-sim through COM5, and the
# registry's port list and zq37.exe ports show COM5; when the watch is unplugged mid-download
# zq37.exe fails with one clear line. The download is added to the session
# library, and a Log Clear asks the library whether the watch's log was
# downloaded (answered No: nothing is erased).
#
#   wine_download_test.sh WINE_RUN PREFIX ZQ37_EXE LIST_PORTS_EXE HOST_SIM HOST_ZQ37 WORK_DIR
#
# Wine maps a COM port to a device through HKLM\Software\Wine\Ports and reads
# that at the start of its server: the pseudo-terminal is registered afresh
# for every watch (an old /dev/pts/N may by now be someone's terminal) and
# the server restarted. The wine server is stopped before the watch, or it
# reports the hang-up at length.
set -eu
wine_run=$1 prefix=$2 zq37=$3 list_ports=$4 sim=$5 host_zq37=$6 work=$7
rm -rf "$work"
mkdir -p "$work"
cd "$work"
wine() { "$wine_run" --prefix "$prefix" "$@"; }
sim_pid=

stop_watch() {
  wine --stop
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  sim_pid=
}
finish() {
  stop_watch
  wine reg delete 'HKLM\Software\Wine\Ports' /v COM5 /f >/dev/null 2>&1 || true
  wine --stop
  # Leave the server running and warm for the tests that follow.
  wine --start
}
trap finish EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

# Starts zq37-sim with the given options and maps its pseudo-terminal to COM5.
start_watch() {
  # The output of an earlier watch must not be read as this one's: the shell
  # empties the file only when the new watch starts, some time after the '&'.
  rm -f sim.out sim.err
  "$sim" "$@" >sim.out 2>sim.err &
  sim_pid=$!
  i=0
  while [ ! -s sim.out ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
  pty=$(head -n 1 sim.out)
  case "$pty" in /dev/*) ;; *) fail "zq37-sim did not start within 10 s: $(cat sim.out sim.err)" ;; esac
  wine reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$pty" /f >/dev/null 2>&1
  wine --stop
  wine --start
}

# The reference: the same simulated watch's log, downloaded on Linux.
"$host_zq37" download --simulate -o reference.sbp </dev/null >host.out 2>&1 ||
  fail "the Linux download of the reference failed: $(cat host.out)"

start_watch
wine "$list_ports" 2>&1 | tr -d '\r' >ports.txt || fail "list_ports.exe failed"
grep -qx 'COM5' ports.txt || fail "COM5 is not in the port list: $(cat ports.txt)"
echo "port list: $(tr '\n' ' ' <ports.txt)"
# zq37 ports is how a user finds the watch's port: COM5 is there, and free.
wine "$zq37" ports </dev/null 2>&1 | tr -d '\r' >zq37-ports.txt || fail "zq37.exe ports failed"
grep -q '^COM5: .*free' zq37-ports.txt ||
  fail "zq37.exe ports does not offer COM5: $(cat zq37-ports.txt)"
echo "zq37.exe ports: $(grep '^COM5' zq37-ports.txt)"

# The session library of this test: a Log Clear first looks there for the
# watch's log, and a download adds the log to it.
ZQ37_LIBRARY=$(printf 'Z:%s' "$work/library.sqlite3" | tr / '\\')
export ZQ37_LIBRARY
status=0
wine "$zq37" clear --port COM5 </dev/null >clear-before.out 2>&1 || status=$?
tr -d "\r" <clear-before.out
[ "$status" -eq 1 ] || fail "a Log Clear answered No gave exit status $status, not 1"
grep -q 'never downloaded to this computer. Clear anyway?' clear-before.out ||
  fail "Log Clear of a log never downloaded did not say so"

status=0
wine "$zq37" download --port COM5 -o windows.sbp </dev/null >download.out 2>&1 || status=$?
tr -d "\r" <download.out
[ "$status" -eq 0 ] || fail "zq37.exe download exited with $status"
grep -q '^===Summary===' download.out || fail "no summary line"
cmp reference.sbp windows.sbp || fail "the downloaded file differs from the simulated log"
echo "windows.sbp: $(wc -c <windows.sbp) bytes, equal to the simulated log"
grep -q '^Added to the library' download.out || fail "the download was not added to the library"
wine "$zq37" library list --csv </dev/null 2>&1 | tr -d '\r' >library.csv ||
  fail "zq37.exe library list failed: $(cat library.csv)"
grep -q 'windows\.sbp' library.csv || fail "the library does not list windows.sbp: $(cat library.csv)"

status=0
wine "$zq37" clear --port COM5 </dev/null >clear-after.out 2>&1 || status=$?
tr -d "\r" <clear-after.out
grep -q 'Clear log data?' clear-after.out || fail "Log Clear after the download asked no question"
! grep -q 'never downloaded' clear-after.out ||
  fail "Log Clear says a downloaded log was never downloaded"
echo "Log Clear looks in the library: the downloaded log is known"
unset ZQ37_LIBRARY
stop_watch

# Unplugged after the 6th answer: in the middle of the log's blocks.
start_watch --vanish-after 6
status=0
wine "$zq37" download --port COM5 -o vanished.sbp </dev/null >vanish.out 2>&1 || status=$?
tr -d "\r" <vanish.out
[ "$status" -eq 1 ] || fail "an unplugged watch gave exit status $status, not 1"
grep -q 'The watch was unplugged or stopped answering' vanish.out ||
  fail "no line says the watch went away"
[ ! -e vanished.sbp ] || fail "a half download was left under the file's name"
echo "PASSED"
