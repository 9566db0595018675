# Sourced by the scripts that run programs under Wine: the 64-bit loader and
# server, and new_wine_prefix NAME, which makes a prefix of its own in
# $TMPDIR, starts one server for it (each program then starts in a tenth of a
# second instead of seconds), and removes both when the script ends, however
# it ends.
wine=/usr/lib/wine/wine64          # the 64-bit loader: no wine32 needed
wineserver=/usr/lib/wine/wineserver

new_wine_prefix() {
  prefix=$(mktemp -d "$TMPDIR/$1.XXXXXX")
  export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
  # No Mono or Gecko installer dialogs while the prefix is made, and no
  # shortcuts or file types put into this machine's own desktop menus.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  trap wine_prefix_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  "$wineserver" -p
  "$wine" wineboot -i >/dev/null 2>&1
}

wine_prefix_cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$prefix"
}
