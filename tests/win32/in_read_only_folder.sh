#!/bin/sh
# Runs the window test with muro.exe in a folder it cannot write in: as root
# the folder is made immutable (chattr +i, which root cannot write past
# either), as another user read-only. Exits 77 (skipped) where the file
# system has no immutable flag.
# Usage: in_read_only_folder.sh <runner> <windows test.exe> <muro.exe>
set -eu
runner=$1 test=$2 muro=$3
folder=$(mktemp -d "${TMPDIR:-/tmp}/muro-ro.XXXXXX")
unlock() {
  chattr -i "$folder" 2>/dev/null || true
  chmod u+w "$folder" 2>/dev/null || true
  rm -rf "$folder"
}
trap unlock EXIT
trap "exit 130" INT
trap "exit 143" TERM
cp "$muro" "$folder/muro.exe"
if [ "$(id -u)" -eq 0 ]; then
  if ! chattr +i "$folder" 2>/dev/null; then
    echo "the file system of $folder has no immutable flag: skipped"
    exit 77
  fi
else
  chmod a-w "$folder"
fi
status=0
"$runner" "$test" --read-only-folder "$folder/muro.exe" || status=$?
exit $status
