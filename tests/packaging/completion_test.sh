#!/usr/bin/env bash
# The bash completion, driven as bash drives it (COMP_WORDS, COMP_CWORD) with
# the built programs on the PATH.
#
#   completion_test.sh COMPLETION_FILE ZQ37_DIR ZQ37UTIL_DIR ZQ37_SIM_DIR
set -euo pipefail
# What the person or machine running the suite has set must not change what is
# tested. Errexit inherited by command substitutions (POSIX mode or
# inherit_errexit, which an exported POSIXLY_CORRECT, SHELLOPTS or BASHOPTS
# turns on) ends a completion function at its first failing command, and
# compopt fails outside a completion that bash itself runs; a locale changes
# what [a-z] matches and how words sort; a folder with a blank in its name
# (from TMPDIR) would split into two words below.
set +o posix
shopt -u inherit_errexit
export LC_ALL=C
completion=$1
export PATH=$2:$3:$4:$PATH
work=$(mktemp -d /tmp/zq37-completion.XXXXXX)
trap 'rm -rf "$work"' EXIT
# Nothing of the user's: settings and home of the test's own.
export HOME=$work/home
# A saved port that is gone: zq37 ports still lists it, so --port offers it.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/KELMORA" "$work/files"
printf '[General]\nCOM=%s/ttyZQ9\nBAUD=460800\n' "$work" >"$XDG_CONFIG_HOME/KELMORA/ZQ37LINK.conf"
touch "$work/files/log.sbp"

# shellcheck source=/dev/null
source "$completion"
failures=0

# complete LINE: the candidates for the last word of LINE (split as bash
# splits it, "=" included), one per line and sorted.
complete_line() {
  local line=$1
  read -ra COMP_WORDS <<<"${line//=/ = }"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  local function
  function=$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  # As bash runs it: a failing command inside does not end it.
  "$function" || true
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

# expect LINE WORD...: every WORD is among the candidates.
expect() {
  local line=$1
  shift
  local got
  got=$(complete_line "$line")
  for word in "$@"; do
    if ! grep -qxF -- "$word" <<<"$got"; then
      echo "FAIL: '$line' does not offer '$word'; it offers: $(echo $got)"
      failures=$((failures + 1))
    fi
  done
}

# refuse LINE WORD: WORD is not among the candidates.
refuse() {
  if complete_line "$1" | grep -qxF -- "$2"; then
    echo "FAIL: '$1' offers '$2'"
    failures=$((failures + 1))
  fi
}

# Every command zq37 --help lists, and only commands.
for command in $(zq37 --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p'); do
  expect "zq37 " "$command"
done
expect "zq37 " identify table ports
refuse "zq37 " --port
expect "zq37 -" --help --version
expect "zq37 id" identify
expect "zq37 identify --" --port --simulate --yes --help
expect "zq37 download -" -o --clear --no-header --port
refuse "zq37 download -" -byte  # "64-byte" in its help is no option
expect "zq37 download -o $work/files/" "$work/files/log.sbp"
refuse "zq37 table --" --port
expect "zq37 identify --port " "$work/ttyZQ9"
expect "zq37 identify --port=" "$work/ttyZQ9"
expect "zq37 identify --simulate --port $work/tty" "$work/ttyZQ9"
expect "zq37 identify --port $work/fi" "$work/files"  # no port matches: a path
expect "zq37 table $work/files/" "$work/files/log.sbp"
expect "zq37util --" --simulate --help --version
expect "zq37-sim --" --link --vanish-after --version
expect "zq37-sim --link $work/fi" "$work/files"

if ((failures)); then
  echo "$failures completion case(s) failed"
  exit 1
fi
echo "completion test passed"
