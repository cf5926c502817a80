#!/usr/bin/env bash
# The Debian package as a user gets it: made by CPack from this build,
# installed by dpkg into a throw-away root, and run from there.
#
#   package_test.sh BUILD_DIR VERSION VERSION_TEXT APP_ID
#
# Checks that the package is named as scripts/package promises, depends on
# every package whose libraries the programs load, has no install-time
# scripts and only files of its own, and that the installed programs, desktop
# entry, metainfo, icon, manual pages and completion are where the desktop
# and the shell look for them and are valid.
set -euo pipefail
build=$1 version=$2 version_text=$3 app_id=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$work/out/zq37-utility_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

# Run-time dependencies: each library a program asks for by name (NEEDED)
# belongs to a package the package depends on.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The package names in Depends, one per line (versions and alternatives apart).
depends_names=$(tr ',|' '\n\n' <<<"$depends" | awk 'NF { print $1 }')
for required in gpsbabel qt6-qpa-plugins; do
  grep -qxF "$required" <<<"$depends_names" || fail "Depends lacks $required"
done
dpkg-deb -x "$deb" "$work/extract"
for program in zq37util zq37 zq37-sim sed_kml_gpsname; do
  binary=$work/extract/usr/bin/$program
  [ -x "$binary" ] || fail "usr/bin/$program missing"
  for lib in $(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(ldd "$binary" | awk -v lib="$lib" '$1 == lib { print $3 }')
    [ -n "$path" ] || fail "$program: $lib not found"
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path") ||
      fail "$program: no package owns $path"
    owner=${owner%%:*}
    grep -qxF "$owner" <<<"$depends_names" || fail "$program needs $lib from $owner, not in Depends"
  done
done

# Installing adds files and runs nothing: no maintainer scripts, every file
# under /usr.
control=$(dpkg-deb -I "$deb")
for script in preinst postinst prerm postrm config triggers; do
  ! grep -qE "^ .* $script( |$)" <<<"$control" || fail "the package has a $script script"
done
outside=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -vE '^\./(usr/.*)?$' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

# Into a fresh root, as dpkg installs it. The Qt libraries are this
# machine's; the fresh root's empty package list does not have them.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg --root="$root" --log=/dev/null --force-not-root --force-bad-path --force-depends \
  -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
dpkg --root="$root" -s zq37-utility | grep -q "^Status: install ok installed" ||
  fail "dpkg does not list zq37-utility as installed"

# The installed programs run: their version, and the main job on the
# built-in simulated watch, with a settings folder of their own.
bin=$root/usr/bin
for program in zq37 zq37util zq37-sim; do
  got=$("$bin/$program" --version)
  [ "$got" = "ZQ37 UTIL $version_text" ] || fail "$program --version said '$got'"
done
export XDG_CONFIG_HOME=$work/config HOME=$work/home
mkdir -p "$HOME"
identify=$(cd "$work" && timeout 60 "$bin/zq37" identify --simulate 2>&1) ||
  { echo "$identify"; fail "installed zq37 identify --simulate failed"; }
grep -q "^Device connected" <<<"$identify" || { echo "$identify"; fail "no connection"; }
grep -q "^Device disconnected" <<<"$identify" || { echo "$identify"; fail "no disconnect"; }

# Where desktops and shells look, and valid.
share=$root/usr/share
desktop-file-validate "$share/applications/$app_id.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" ||
  fail "metainfo invalid"
grep -q "<release version=\"$version\"" "$share/metainfo/$app_id.metainfo.xml" ||
  fail "metainfo names another version"
icon=$share/icons/hicolor/scalable/apps/$app_id.svg
grep -q '<svg' "$icon" || fail "no icon at $icon"
grep -qE 'width="([0-9]+)" height="\1" viewBox="[-0-9]+ [-0-9]+ \1 \1"' "$icon" ||
  fail "the icon is not square"
for program in zq37 zq37util zq37-sim; do
  page=$work/$program.1
  gzip -dc "$share/man/man1/$program.1.gz" >"$page" || fail "no manual page $program(1)"
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$program(1): $warnings"
  grep -q "$version_text" "$page" || fail "$program(1) names another version"
  [ -f "$share/bash-completion/completions/$program" ] || fail "no completion for $program"
done
# zq37(1) describes every command zq37 --help lists.
commands=$("$bin/zq37" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p')
[ -n "$commands" ] || fail "zq37 --help lists no commands"
for command in $commands; do
  grep -q "^\.SS \"zq37 $command\"" "$work/zq37.1" || fail "zq37(1) lacks $command"
done
echo "package test passed: $(basename "$deb")"
