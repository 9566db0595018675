#!/usr/bin/env bash
# Checks the Windows installer: its tables (msiinfo), then under Wine, in a
# prefix of its own on a virtual screen of its own, a silent install for the
# user (the files, the Start menu shortcut, the file types, the entry among
# the installed programs), the installed muro.exe opening a saved game by the
# file type's command (muro_win32_windows_test --installed), an upgrade in
# place by a newer package (and no way back to the older one), and an
# uninstall that leaves the user's settings and backups.
#
# Usage: check-msi.sh <windows build>
set -euo pipefail
build=$(realpath "${1:-build/windows}")
here=$(dirname "$(realpath "$0")")
if [[ -z "${MURO_SCRATCH:-}" ]]; then
  exec bash "$here/../../scripts/in-scratch.sh" bash "$0" "$@"
fi
if [[ -z "${MURO_MSI_SCREEN:-}" ]]; then
  exec env MURO_MSI_SCREEN=1 xvfb-run -a -s "-nolisten unix -screen 0 1024x768x24" bash "$0" "$@"
fi

shopt -s nullglob
packages=("$build"/muro-*-windows-x64.msi)
if ((${#packages[@]} != 1)); then
  echo "check-msi.sh: expected one muro-*-windows-x64.msi in $build" >&2
  exit 1
fi
msi=${packages[0]}
upgrade_code='{C9848A4F-BC28-4975-B6CB-D4B9EB9ADBDB}'

failed=0
check() {  # what command...
  if "${@:2}"; then echo "ok      $1"; else echo "FAILED  $1"; failed=1; fi
}
table() { msiinfo export "$1" "$2" | tr -d '\r'; }
# (grep reads to the end: with pipefail, one that stops at the first match
# would fail the writer of the pipe.)
has_row() {  # msi table row (tab-separated, exact)
  table "$1" "$2" | grep -xF "$3" >/dev/null
}
tab=$'\t'

# ---- The tables.
version=$(table "$msi" Property | awk -F'\t' '$1 == "ProductVersion" {print $2}')
check "Shortcut: \"Muro\" in the Start menu, to the installed muro.exe, with the icon" \
  has_row "$msi" Shortcut "MuroShortcut${tab}ProgramMenuFolder${tab}Muro${tab}StartMenu${tab}[INSTALLDIR]muro.exe${tab}${tab}Edit Allied General's saved games${tab}${tab}muro.ico${tab}${tab}${tab}INSTALLDIR${tab}${tab}${tab}${tab}"
# Registry rows without their ids: root (1 is HKCU), key, name, value, component.
registry() { table "$msi" Registry | awk -F'\t' -v OFS='\t' 'NR > 3 {print $2, $3, $4, $5, $6}'; }
has_registry() { registry | grep -xF "$1" >/dev/null; }
for progid in Muro.SavedGame Muro.EquipmentFile; do
  check "Registry: $progid opens a file with the installed muro.exe" has_registry \
    "1${tab}Software\\Classes\\$progid\\shell\\open\\command${tab}${tab}\"[INSTALLDIR]muro.exe\" \"%1\"${tab}FileTypes"
  check "Registry: $progid has the icon" has_registry \
    "1${tab}Software\\Classes\\$progid\\DefaultIcon${tab}${tab}[INSTALLDIR]muro.exe,0${tab}FileTypes"
done
check "Registry: .sav lists Muro.SavedGame under OpenWithProgids" has_registry \
  "1${tab}Software\\Classes\\.sav\\OpenWithProgids${tab}Muro.SavedGame${tab}${tab}FileTypes"
check "Registry: .eqp lists Muro.EquipmentFile under OpenWithProgids" has_registry \
  "1${tab}Software\\Classes\\.eqp\\OpenWithProgids${tab}Muro.EquipmentFile${tab}${tab}FileTypes"
users_only() {
  registry | awk -F'\t' '$1 != 1 || ($2 ~ /^Software\\Classes\\\.[A-Za-z]+$/ && $3 == "") {bad = 1}
                         END {exit bad || NR == 0}'
}
check "Registry: every entry is the user's (HKCU), none an extension's default" users_only
major_upgrade() {
  table "$msi" Upgrade | grep "^${upgrade_code}${tab}${tab}${version}${tab}" >/dev/null &&
    table "$msi" InstallExecuteSequence | grep "^RemoveExistingProducts${tab}" >/dev/null
}
check "Upgrade: the fixed UpgradeCode finds older versions to replace (major upgrade)" major_upgrade
per_user() {
  table "$msi" Property | grep -x "Manufacturer${tab}The Muro developers" >/dev/null &&
    ! table "$msi" Property | grep "^ALLUSERS${tab}" >/dev/null &&
    (($(msiinfo suminfo "$msi" | awk '/^Source:/ {print $2}') & 8))  # no elevation
}
check "Property: publisher \"The Muro developers\", for the user only, no administrator" per_user
install_dir() {
  table "$msi" Directory | grep -x "INSTALLDIR${tab}ProgramsFolder${tab}Muro" >/dev/null &&
    table "$msi" Directory | grep -x "ProgramsFolder${tab}LocalAppDataFolder${tab}Programs" >/dev/null
}
check "Directory: the program goes to LocalAppDataFolder\\Programs\\Muro" install_dir

# ---- Under Wine, in a prefix of its own.
source "$here/../../scripts/wine-prefix.sh"
new_wine_prefix msi-prefix
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
variable() { "$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
reg_query() { "$wine" reg query "$@" 2>/dev/null | tr -d '\r'; }
local_win=$(variable LOCALAPPDATA)
programs_win="$local_win\\Programs\\Muro"
programs=$(unix_path "$programs_win")
user_data=$(unix_path "$local_win\\Muro")
shortcut=$(unix_path "$(variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Muro.lnk")

default_of() {  # key: its default value, or nothing
  reg_query "$1" /ve | awk -F'    ' '/\(Default\)/ {print $4}'
}
# The entry among the installed programs: Windows keeps a per-user install's
# in HKCU, Wine in HKLM; both are searched.
uninstall_entries() {
  for root in HKCU HKLM; do
    reg_query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s || true
  done | awk '/^HKEY_/ {key = $0} /DisplayName +REG_SZ +Muro$/ {print key}'
}
entry_value() {  # key name
  reg_query "$1" /v "$2" | awk -v n="$2" '$1 == n {sub(/^ *[^ ]+ +REG_[A-Z_]+ +/, ""); print}'
}
installed_files() {
  for f in muro.exe muro-cli.exe readme.txt LICENSE.txt; do [[ -f $programs/$f ]] || return 1; done
  cmp -s "$programs/muro.exe" "$build/muro.exe" && cmp -s "$programs/muro-cli.exe" "$build/muro-cli.exe"
}
shortcut_target() {
  # The target is in the link as text of either width.
  { strings -a "$shortcut"; strings -a -el "$shortcut"; } | grep -iF "Programs\\Muro\\muro.exe" >/dev/null
}
file_types() {
  local command="\"$programs_win\\muro.exe\" \"%1\""
  [[ $(default_of 'HKCU\Software\Classes\Muro.SavedGame\shell\open\command') == "$command" ]] &&
    [[ $(default_of 'HKCU\Software\Classes\Muro.EquipmentFile\shell\open\command') == "$command" ]] &&
    [[ $(default_of 'HKCU\Software\Classes\Muro.SavedGame\DefaultIcon') == "$programs_win\\muro.exe,0" ]] &&
    reg_query 'HKCU\Software\Classes\.sav\OpenWithProgids' /v Muro.SavedGame | grep Muro.SavedGame >/dev/null &&
    reg_query 'HKCU\Software\Classes\.eqp\OpenWithProgids' /v Muro.EquipmentFile | grep Muro.EquipmentFile >/dev/null
}
not_the_default() {
  [[ $(default_of 'HKCU\Software\Classes\.sav') != Muro* ]] &&
    [[ $(default_of 'HKCU\Software\Classes\.eqp') != Muro* ]]
}
one_entry() {  # version
  local entries
  mapfile -t entries < <(uninstall_entries)
  ((${#entries[@]} == 1)) &&
    [[ $(entry_value "${entries[0]}" DisplayVersion) == "$1" ]] &&
    [[ $(entry_value "${entries[0]}" Publisher) == "The Muro developers" ]] &&
    entry_value "${entries[0]}" UninstallString | grep -i 'msiexec.exe /x{' >/dev/null
}
user_files() { [[ -f $user_data/muro.ini ]] && [[ -n $(find "$user_data/backups" -type f) ]]; }

"$wine" msiexec /i "$(windows_path "$msi")" /qn
check "install: muro.exe, muro-cli.exe, readme.txt, LICENSE.txt in %LOCALAPPDATA%\\Programs\\Muro" installed_files
check "install: the Start menu shortcut \"Muro\" to the installed muro.exe" shortcut_target
check "install: the ProgIDs' open commands and icon, the extensions' OpenWithProgids" file_types
check "install: Muro is not the default handler of .sav or .eqp" not_the_default
check "install: one entry among the installed programs, $version, its publisher and uninstall" \
  one_entry "$version"
check "the installed muro.exe opens a saved game by the file type's command, its settings and backups in %LOCALAPPDATA%\\Muro" \
  "$wine" "$(windows_path "$build/tests/win32/muro_win32_windows_test.exe")" --installed

# A newer package, the same but for its version.
IFS=. read -r major minor patch <<<"$version"
newer=$major.$minor.$((patch + 1))
(cd "$build/packaging/windows/stage" &&
  wixl -a x64 -D Version="$newer" -o "$TMPDIR/muro-newer.msi" "$here/muro.wxs")
"$wine" msiexec /i "$(windows_path "$TMPDIR/muro-newer.msi")" /qn
check "upgrade: $newer replaces $version in place, one entry left" one_entry "$newer"
still_there() { installed_files && shortcut_target && file_types; }
check "upgrade: the program, shortcut and file types are still there" still_there
check "upgrade: the user's settings and backups stay" user_files
downgrade_refused() { ! "$wine" msiexec /i "$(windows_path "$msi")" /qn && one_entry "$newer"; }
check "downgrade: the older package does not replace the newer one" downgrade_refused

"$wine" msiexec /x "$(windows_path "$TMPDIR/muro-newer.msi")" /qn
check "uninstall: the program's folder is gone" test ! -e "$programs"
check "uninstall: the shortcut is gone" test ! -e "$shortcut"
types_gone() {
  ! "$wine" reg query 'HKCU\Software\Classes\Muro.SavedGame' >/dev/null 2>&1 &&
    ! "$wine" reg query 'HKCU\Software\Classes\Muro.EquipmentFile' >/dev/null 2>&1 &&
    ! "$wine" reg query 'HKCU\Software\Classes\.sav\OpenWithProgids' /v Muro.SavedGame >/dev/null 2>&1 &&
    ! "$wine" reg query 'HKCU\Software\Classes\.eqp\OpenWithProgids' /v Muro.EquipmentFile >/dev/null 2>&1
}
check "uninstall: the ProgIDs and the OpenWithProgids entries are gone" types_gone
no_entry() { [[ -z $(uninstall_entries) ]] && reg_query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' >/dev/null; }
check "uninstall: no entry among the installed programs" no_entry
check "uninstall: the user's muro.ini and backups in %LOCALAPPDATA%\\Muro stay" user_files
exit "$failed"
