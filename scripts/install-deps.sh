#!/usr/bin/env bash
# Installs the Debian packages that one make target needs, only those that
# are missing; quick and silent when everything is there already.
#
#   install-deps.sh PURPOSE   (run, test, windows, windows-test, fuzz, bench,
#                              package; the make target of the same name;
#                              spreadsheet, for a round trip of muro-cli's
#                              tables through a spreadsheet program by hand)
#
# As a user other than root it installs nothing and prints the one apt-get
# line to run instead.
set -euo pipefail
export LC_ALL=C.UTF-8  # apt and dpkg say nothing of a locale the caller may lack

# The packages by what they are for; a purpose takes one or more groups.
# Fonts: the dialogs' font (Carlito) and the sans-serif fallback.
build=(g++ make cmake ninja-build pkg-config qt6-base-dev fonts-dejavu-core fonts-crosextra-carlito)
tests=(libgtest-dev libgmock-dev)
fuzz=(g++ make cmake ninja-build clang libclang-rt-14-dev)
cross=(make cmake ninja-build g++-mingw-w64-x86-64-posix googletest)
# wixl builds the Windows installer; msiinfo (msitools) reads its tables.
msi=(wixl msitools)
# Wine's preloader reserves Windows' fixed addresses before anything else is
# mapped; Debian only suggests it, and without it about one start in 3000
# fails at once and says nothing.
wine=(wine64 wine64-preloader xvfb xauth)
bench=(g++ make cmake ninja-build libbenchmark-dev)
packaging=(dpkg-dev file desktop-file-utils appstream man-db librsvg2-bin shared-mime-info
           libglib2.0-bin lintian)
spreadsheet=(gnumeric)

declare -A why=(
  [run]="to build and run the editor: the compiler, CMake, Ninja, Qt 6 and the dialogs' fonts"
  [test]="to build and run every test: the editor's build tools, GoogleTest, clang for the fuzz targets, MinGW-w64 and Wine for the Windows build's tests, and Xvfb as their screen"
  [check]="to build and run the Linux tests: the editor's build tools and GoogleTest"
  [windows]="to cross-build muro.exe and its installer: MinGW-w64, wixl and msitools, and GoogleTest's source for the Windows build's tests"
  [windows-test]="to run the Windows build's tests: MinGW-w64, wixl and msitools, Wine, and Xvfb as their screen"
  [fuzz]="to build the fuzz targets: clang and its fuzzer runtime"
  [bench]="to build and run the benchmarks: Google Benchmark, and for the start-up benchmark the editor's build tools, MinGW-w64, Wine and Xvfb"
  [package]="to build and check the Debian package: the editor's build tools, dpkg-dev, rsvg-convert for the icons, the validators, lintian, and gio to ask the desktop which program opens a file type"
  [spreadsheet]="to open and save muro-cli's tables in a spreadsheet program: Gnumeric and its ssconvert"
)

purpose=${1:-}
case $purpose in
  run) wanted=("${build[@]}") ;;
  test) wanted=("${build[@]}" "${tests[@]}" "${fuzz[@]}" "${cross[@]}" "${msi[@]}" "${wine[@]}") ;;
  check) wanted=("${build[@]}" "${tests[@]}") ;;
  windows) wanted=("${cross[@]}" "${msi[@]}") ;;
  windows-test) wanted=("${cross[@]}" "${msi[@]}" "${wine[@]}") ;;
  fuzz) wanted=("${fuzz[@]}") ;;
  bench) wanted=("${bench[@]}" "${build[@]}" "${cross[@]}" "${msi[@]}" "${wine[@]}") ;;
  package) wanted=("${build[@]}" "${packaging[@]}") ;;
  spreadsheet) wanted=("${spreadsheet[@]}") ;;
  *) echo "usage: install-deps.sh run|test|check|windows|windows-test|fuzz|bench|package|spreadsheet" >&2
     exit 2 ;;
esac

missing=()
declare -A seen=()
for package in "${wanted[@]}"; do
  [[ -z ${seen[$package]:-} ]] || continue
  seen[$package]=1
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

count="${#missing[@]} Debian package"
[[ ${#missing[@]} -eq 1 ]] || count+=s

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing $count ${why[$purpose]}. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing $count ${why[$purpose]}: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -q --no-install-recommends "${missing[@]}"
