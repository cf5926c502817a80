# What the wine tests of the window share (sourced by them): a virtual
# display with a window manager on it, the screenshots a driver asks for,
# and the small helpers around them.
#
#   need_display_tools   exit status 77 (skipped) when Xvfb, openbox or
#                        ImageMagick's import is not installed
#   windows_path PATH    PATH as wine names it (Z:\...)
#   stop PID             ends a process of the test's own (nothing when empty)
#   fail TEXT            says "FAILED: TEXT" and exits 1
#   start_display SIZE   Xvfb on $display at SIZE (e.g. 1280x1024) and openbox
#                        on it; their ids in xvfb_pid and wm_pid
#   answer_shots PID     while process PID runs, answers each line "shot NAME X
#                        Y WIDTH HEIGHT" of drive.out with shots/NAME.png (that
#                        part of the screen, the title bar above it too) and
#                        shots/NAME.done

need_display_tools() {
  for tool in Xvfb openbox import; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
  done
}

# Z:\ is the root of the Unix file system under wine.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

stop() { [ -z "$1" ] || { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }; }

fail() {
  echo "FAILED: $*"
  exit 1
}

start_display() {
  Xvfb "$display" -screen 0 "${1}x24" >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  DISPLAY=$display openbox >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
}

answer_shots() {
  while kill -0 "$1" 2>/dev/null; do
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
}
