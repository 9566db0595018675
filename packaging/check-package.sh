#!/usr/bin/env bash
# Checks a built package: its name, its computed dependencies, the files it
# installs, the desktop entry and AppStream data by their validators, the
# manual pages, and the programs inside it answering --version.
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
  ./usr/share/doc/muro/changelog.gz; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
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

if ((failures > 0)); then
  echo "check-package: $failures failure(s) in $deb" >&2
  exit 1
fi
echo "check-package: $deb: $(stat -c %s "$deb") bytes; Depends: $depends"
