#!/usr/bin/env bash
# Checks a built package: its name, its computed dependencies, the files it
# installs, the desktop entry and AppStream data by their validators, the
# manual pages, lintian's verdict, the programs inside it answering
# --version, and, installed (as root), the desktop offering Muro for the
# saved games and the equipment file.
# Usage: check-package.sh muro_<version>_<arch>.deb
set -euo pipefail

deb=$1
failures=0
fail() { echo "check-package: $*" >&2; failures=$((failures + 1)); }

version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "muro_${version}_${arch}.deb" ]] ||
  fail "the package is named $(basename "$deb"), not muro_${version}_${arch}.deb"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libstdc++6; do
  [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in \
  ./usr/bin/muro \
  ./usr/bin/muro-cli \
  ./usr/share/applications/muro.desktop \
  ./usr/share/icons/hicolor/scalable/apps/muro.svg \
  ./usr/share/icons/hicolor/48x48/apps/muro.png \
  ./usr/share/icons/hicolor/256x256/apps/muro.png \
  ./usr/share/metainfo/io.github.muro.Muro.metainfo.xml \
  ./usr/share/man/man1/muro.1.gz \
  ./usr/share/man/man1/muro-cli.1.gz \
  ./usr/share/mime/packages/muro.xml \
  ./usr/share/doc/muro/copyright \
  ./usr/share/doc/muro/changelog.gz; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done

# Every error and warning fails, but for those explained here:
#   none so far.
explained=()
lintian_out=$(lintian --no-tag-display-limit "$deb" 2>&1) || true
while IFS= read -r line; do
  [[ $line =~ ^[EW]: ]] || continue
  tag=$(awk '{print $3}' <<<"$line")
  [[ " ${explained[*]} " == *" $tag "* ]] || fail "lintian: $line"
done <<<"$lintian_out"

root=$(mktemp -d)
installed_here=false
cleanup() {
  if $installed_here; then dpkg -r muro >/dev/null 2>&1 || true; fi
  rm -rf "$root"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$root/unpacked"
share=$root/unpacked/usr/share

desktop-file-validate "$share/applications/muro.desktop" || fail "desktop-file-validate failed"
appstreamcli validate --no-net "$share/metainfo/io.github.muro.Muro.metainfo.xml" ||
  fail "appstreamcli validate failed"
for size in 48 256; do
  file "$share/icons/hicolor/${size}x${size}/apps/muro.png" | grep -q "PNG image data, $size x $size" ||
    fail "the ${size}px icon is not a $size x $size PNG"
done
for page in muro muro-cli; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "the manual page $page.1 has warnings: $warnings"
done

mkdir "$root/home"
answer=$(cd "$root" && env -i HOME="$root/home" "$root/unpacked/usr/bin/muro" --version) ||
  fail "the unpacked program's --version failed"
[[ $answer == "Muro $version" ]] || fail "the unpacked program answers '$answer', not 'Muro $version'"
[[ -z $(ls -A "$root/home") && ! -e "$root/unpacked/usr/bin/muro.ini" ]] ||
  fail "--version wrote something"
answer=$(cd "$root" && env -i HOME="$root/home" "$root/unpacked/usr/bin/muro-cli" --version) ||
  fail "the unpacked muro-cli's --version failed"
[[ $answer == "muro-cli $version" ]] ||
  fail "the unpacked muro-cli answers '$answer', not 'muro-cli $version'"

# Installed, the desktop offers Muro for both file types, and a saved game
# is known by its content though other programs' files end in .sav too.
if [[ $(id -u) -eq 0 ]]; then
  if dpkg-query -W -f='${Status}' muro 2>/dev/null | grep -q "install ok installed"; then
    echo "check-package: muro is installed already; the desktop's file types are not checked" >&2
  elif dpkg -i "$deb" >/dev/null; then
    installed_here=true
    for type in application/x-muro-saved-game application/x-muro-equipment; do
      offered=$(env -i HOME="$root/home" XDG_DATA_DIRS=/usr/share gio mime "$type" 2>&1)
      grep -q "muro.desktop" <<<"$offered" || fail "gio mime $type does not offer muro.desktop: $offered"
      echo "check-package: gio mime $type: $(tr '\n' ' ' <<<"$offered")"
    done
    kind_of() {
      env -i HOME="$root/home" XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$1" |
        awk '/content-type/ {print $2}'
    }
    for name in GAME01.SAV game02.sav; do
      printf 'Allied' | dd of="$root/$name" bs=1 seek=30000 status=none
      kind=$(kind_of "$root/$name")
      [[ $kind == application/x-muro-saved-game ]] || fail "the saved game $name is taken for $kind"
    done
    # Another program's .sav keeps its own type, by the magic at its start.
    printf '$FL2@(#) data file' >"$root/survey.sav"
    kind=$(kind_of "$root/survey.sav")
    [[ $kind == application/x-spss-sav ]] || fail "another program's survey.sav is taken for $kind"
  else
    fail "the package does not install"
  fi
else
  echo "check-package: not root, so the package is not installed and its file types not checked" >&2
fi

if ((failures > 0)); then
  echo "check-package: $failures failure(s) in $deb" >&2
  exit 1
fi
echo "check-package: $deb: $(stat -c %s "$deb") bytes; Depends: $depends"
