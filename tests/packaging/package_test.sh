#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks what it holds and what Debian's own
# validators say of it: lintian, desktop-file-validate, appstreamcli; also that the manual page of
# quintrel-scan says what its --help says.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION  (exits 77 when a tool it needs is missing)
set -uo pipefail
build=$1 source=$2 version=$3

missing=()
for tool in dpkg-deb cpack dpkg-shlibdeps lintian desktop-file-validate appstreamcli groff objdump; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: the package test needs ${missing[*]};" \
    "install them with: scripts/install-deps.sh dpkg-dev lintian desktop-file-utils appstream groff-base"
  exit 77
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
fi
arch=$(dpkg --print-architecture)
deb="$work/out/morvane-quintrel_${version}_${arch}.deb"
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL: no package named $(basename "$deb")"; exit 1; }
root="$work/root"
dpkg-deb -x "$deb" "$root"

# Every file and link the package holds, and nothing else.
expected="usr/bin/Morvane_Quintrel
usr/bin/quintrel
usr/bin/quintrel-scan
usr/share/applications/org.morvane.quintrel.desktop
usr/share/doc/morvane-quintrel/ReadMe.txt
usr/share/doc/morvane-quintrel/changelog.gz
usr/share/doc/morvane-quintrel/copyright
usr/share/icons/hicolor/128x128/apps/morvane-quintrel.png
usr/share/icons/hicolor/16x16/apps/morvane-quintrel.png
usr/share/icons/hicolor/22x22/apps/morvane-quintrel.png
usr/share/icons/hicolor/24x24/apps/morvane-quintrel.png
usr/share/icons/hicolor/256x256/apps/morvane-quintrel.png
usr/share/icons/hicolor/32x32/apps/morvane-quintrel.png
usr/share/icons/hicolor/48x48/apps/morvane-quintrel.png
usr/share/icons/hicolor/64x64/apps/morvane-quintrel.png
usr/share/icons/hicolor/scalable/apps/morvane-quintrel.svg
usr/share/man/man1/Morvane_Quintrel.1.gz
usr/share/man/man1/quintrel-scan.1.gz
usr/share/man/man1/quintrel.1.gz
usr/share/man/ru/man1/Morvane_Quintrel.1.gz
usr/share/man/ru/man1/quintrel-scan.1.gz
usr/share/man/ru/man1/quintrel.1.gz
usr/share/metainfo/org.morvane.quintrel.metainfo.xml"
actual=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] ||
  fail "package files differ from the expected list:"$'\n'"$(diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual"))"

# The second names are links that resolve inside the package.
for link in usr/bin/Morvane_Quintrel:quintrel usr/share/man/man1/Morvane_Quintrel.1.gz:quintrel.1.gz \
            usr/share/man/ru/man1/Morvane_Quintrel.1.gz:quintrel.1.gz; do
  path=${link%%:*} target=${link#*:}
  [ -L "$root/$path" ] && [ "$(readlink "$root/$path")" = "$target" ] && [ -e "$root/$path" ] ||
    fail "$path is not a link to $target"
done
cmp -s "$source/ReadMe.txt" "$root/usr/share/doc/morvane-quintrel/ReadMe.txt" ||
  fail "the packaged ReadMe.txt is not the project's"

# Each PNG icon is as large as the folder it lies in says (width and height from its header).
for png in "$root"/usr/share/icons/hicolor/*x*/apps/*.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "${w}x${h}" = "$size" ] || fail "$png is ${w}x${h}, not $size"
done

# Control fields: name, version and architecture, and a dependency for every shared library the
# programs link (computed by dpkg-shlibdeps, not written by hand).
[ "$(dpkg-deb -f "$deb" Package)" = morvane-quintrel ] || fail "package name is $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is $(dpkg-deb -f "$deb" Version), not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture is not $arch"
# The package holding a library, known to dpkg by the path it was installed at (/lib or /usr/lib).
owner_of() {
  local path resolved
  resolved=$(readlink -f "$1")
  for path in "$1" "$resolved" "${resolved#/usr}"; do
    dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1 | grep . && return
  done
}
depends=" $(dpkg-deb -f "$deb" Depends | sed 's/([^)]*)//g; s/[,|]/ /g') "
for program in quintrel quintrel-scan; do
  for soname in $(objdump -p "$build/bin/$program" | awk '$1 == "NEEDED" {print $2}'); do
    library=$(ldd "$build/bin/$program" | awk -v s="$soname" '$1 == s {print $3}')
    owner=$(owner_of "$library")
    if [ -z "$owner" ]; then fail "$program links $soname, which no installed package holds"
    elif [[ "$depends" != *" $owner "* ]]; then fail "Depends lacks $owner for $soname of $program"; fi
  done
done

# Debian's validators.
lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
  fail "lintian reports errors or warnings:"$'\n'"$(cat "$work/lintian.txt")"
desktop=$(desktop-file-validate "$root/usr/share/applications/org.morvane.quintrel.desktop" 2>&1) && [ -z "$desktop" ] ||
  fail "desktop-file-validate: $desktop"
appstream=$(appstreamcli validate --no-net "$root/usr/share/metainfo/org.morvane.quintrel.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $appstream"
grep -qx 'Exec=quintrel %f' "$root/usr/share/applications/org.morvane.quintrel.desktop" ||
  fail "the desktop entry does not start quintrel with a folder"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.morvane.quintrel.metainfo.xml" ||
  fail "the metainfo does not name release $version"

# quintrel-scan's manual pages say what its --help says, language by language: the description and
# every option with its text, and they name no option that --help does not know.
squeeze() { tr -s ' \t\n' '   ' | sed 's/^ //; s/ $//'; echo; }
help=$("$root/usr/bin/quintrel-scan" --help)
for language in ru en; do
  if [ $language = ru ]; then part=$(sed '/^Usage:/,$d' <<<"$help") page=ru/man1
  else part=$(sed -n '/^Usage:/,$p' <<<"$help") page=man1; fi
  manual=$(zcat "$root/usr/share/man/$page/quintrel-scan.1.gz" |
    groff -k -man -Tutf8 -P-cbou -rLL=5000n 2>/dev/null | squeeze)
  description=$(awk 'BEGIN {RS = ""} NR == 2' <<<"$part" | squeeze)
  [[ "$manual" == *"$description"* ]] || fail "$page/quintrel-scan.1 lacks the description: $description"
  while IFS= read -r entry; do
    [[ "$manual" == *"$entry"* ]] || fail "$page/quintrel-scan.1 lacks the option text: $entry"
  done < <(awk '/^ +-/ {if (e) print e; e = $0; next} /^                    / && e {e = e " " $0; next}
                {if (e) print e; e = ""} END {if (e) print e}' <<<"$part" | while IFS= read -r l; do squeeze <<<"$l"; done)
  options() { grep -oE '(^|[ [(,])--?[a-z0-9][a-z0-9-]*' | sed 's/^[ [(,]//' | sort -u; }
  unknown=$(comm -13 <(options <<<"$part") <(options <<<"$manual"))
  [ -z "$unknown" ] || fail "$page/quintrel-scan.1 names options --help does not know: $unknown"
done

[ $failures -eq 0 ] && echo "Package $(basename "$deb") checked: files, links, icons, dependencies, lintian," \
  "desktop-file-validate, appstreamcli and the manual pages agree."
exit $((failures > 0))
