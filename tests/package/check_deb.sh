#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it as a user's
# system would meet it: lintian, the desktop entry, the metainfo, the man
# pages, and the programs run from the package unpacked into a scratch root
# (--version, a flyer to PDF with its fonts, the window finding its help
# file and a Save Ini File landing in the user's config folder).
# usage: check_deb.sh BUILD_DIR VERSION APP_ID [CPACK]
set -uo pipefail

if [ "${1:-}" != --inside ]; then
  # The window part runs under a virtual X server no one sees.
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$@"
fi
shift
build=$1 version=$2 app_id=$3 cpack=${4:-cpack}

work=$(mktemp -d)
gui_pid=
trap '[ -n "$gui_pid" ] && kill "$gui_pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# ---- the package ------------------------------------------------------------
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$work/pkg/porchlit_${version}-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$work/pkg"; echo "FAIL: no $deb"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
for d in fonts-liberation2 libqt6gui6 libcsv3; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
want=(/usr/bin/porchlit /usr/bin/porchlit-render /usr/share/porchlit/porchlit.hlp
  "/usr/share/applications/$app_id.desktop" "/usr/share/mime/packages/$app_id.xml"
  "/usr/share/metainfo/$app_id.metainfo.xml" "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  /usr/share/man/man1/porchlit.1.gz /usr/share/man/man1/porchlit-render.1.gz
  /usr/share/bash-completion/completions/porchlit-render /usr/share/doc/porchlit/copyright)
for size in 16 24 32 48 64 128 256; do
  want+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for f in "${want[@]}"; do
  grep -qx "$f" "$work/contents" || fail "the package lacks $f"
done
# The per-user medium's tools stay out.
grep -E '/(setup|porchlit-lz)$' "$work/contents" && fail "setup or porchlit-lz is in the package"

# No errors; warnings are shown.
lintian "$deb" >"$work/lintian" 2>&1
grep -v 'running with root privileges' "$work/lintian"
grep -q '^E:' "$work/lintian" && fail "lintian reports errors"

root=$work/root
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
for line in 'Exec=porchlit %f' 'Categories=Office;Finance;' 'MimeType=application/x-porchlit;' "Icon=$app_id"; do
  grep -qxF "$line" "$root/usr/share/applications/$app_id.desktop" || fail "the desktop entry lacks $line"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream" 2>&1 ||
  { cat "$work/appstream"; fail "appstreamcli validate"; }

# Both spellings of the extension are flyers once the MIME database is built.
cp -r "$root/usr/share/mime" "$work/mime"
update-mime-database "$work/mime" 2>/dev/null
for glob in '*.plt' '*.PLT'; do
  grep -qF "application/x-porchlit:$glob" "$work/mime/globs2" || fail "no MIME glob $glob"
done

# Man pages render without warnings and name every option of --help.
for prog in porchlit porchlit-render; do
  page=$root/usr/share/man/man1/$prog.1.gz
  # Without hyphenation, so that the texts looked for stay whole.
  MANROFFOPT='-rHY=0' MANWIDTH=80 man --warnings -l "$page" >"$work/$prog.man" 2>"$work/$prog.warn"
  [ -s "$work/$prog.warn" ] && { cat "$work/$prog.warn"; fail "man warnings for $prog(1)"; }
  for option in $("$root/usr/bin/$prog" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "$option" "$work/$prog.man" || fail "$prog(1) does not name $option"
  done
  for text in 'EXIT STATUS' 'PORCHLIT.INI' '~/.config/porchlit' 'listings.csv'; do
    grep -qF -- "$text" "$work/$prog.man" || fail "$prog(1) does not say $text"
  done
done

# Bash completion: options as --help lists them, and for each option the
# files it takes (folders always, to walk into).
comp=$work/comp
mkdir -p "$comp/sub"
touch "$comp"/{a.csv,b.plt,c.PLT,d.pdf,e.png,f.ini,g.txt}
completes() { # words... (the last one is being typed)
  (cd "$comp" && PATH=$root/usr/bin:$PATH bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$0"
    COMP_WORDS=(porchlit-render "$@"); COMP_CWORD=$#; COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
    _porchlit_render porchlit-render "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort -u | tr "\n" " "' \
    "$root/usr/share/bash-completion/completions/porchlit-render" "$@")
}
while IFS='|' read -r words want; do
  # shellcheck disable=SC2086
  got=$(completes $words "")
  [ "$got" = "$want" ] || fail "completion after '$words': got '$got', want '$want'"
done <<'TABLE'
|b.plt c.PLT sub 
--data|a.csv sub 
-o|d.pdf e.png sub 
--combine|d.pdf sub 
--save|b.plt c.PLT sub 
--ini|f.ini sub 
--output-dir|sub 
--format|pdf png 
TABLE
[ "$(completes --outp)" = "--output --output-dir " ] || fail "completion of --outp: $(completes --outp)"

# ---- the programs, run from the unpacked root ----------------------------------
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
unset XDG_RUNTIME_DIR
for prog in porchlit porchlit-render; do
  [ "$("$root/usr/bin/$prog" --version | head -n 1)" = "$prog $version" ] || fail "$prog --version"
done

cd "$work"
"$root/usr/bin/porchlit-render" -o flyer.pdf --save house.plt 2>"$work/render.log" ||
  { cat "$work/render.log"; fail "porchlit-render -o flyer.pdf"; }
fonts=$(pdffonts flyer.pdf | tail -n +3)
[ -n "$fonts" ] || fail "the PDF has no fonts"
awk '$(NF-4) != "yes" { exit 1 }' <<<"$fonts" || { echo "$fonts"; fail "a font of the PDF is not embedded"; }

# The settings file is read from the user's config folder.
mkdir -p "$XDG_CONFIG_HOME/porchlit"
printf '[Property]\r\nLocation=12 Config Lane\r\n' >"$XDG_CONFIG_HOME/porchlit/PORCHLIT.INI"
"$root/usr/bin/porchlit-render" --dump | grep -q '"Location":"12 Config Lane"' ||
  fail "porchlit-render does not read \$XDG_CONFIG_HOME/porchlit/PORCHLIT.INI"
rm -r "$XDG_CONFIG_HOME"

# The window: starts and paints offscreen, then, under X, finds its help file
# in the package's data folder and saves the settings into a config folder
# that it makes.
QT_QPA_PLATFORM=offscreen PORCHLIT_QUIT_AFTER_PAINT=1 timeout 60 "$root/usr/bin/porchlit" house.plt 2>/dev/null ||
  fail "porchlit does not start offscreen"
"$root/usr/bin/porchlit" house.plt >"$work/gui.log" 2>&1 &
gui_pid=$!
frame=$(timeout 30 xdotool search --sync --onlyvisible --class porchlit | head -n 1)
if [ -z "$frame" ]; then
  cat "$work/gui.log"
  fail "no window"
else
  xdotool windowfocus --sync "$frame"
  sleep 0.5
  xdotool key --delay 100 alt+h c
  timeout 20 xdotool search --sync --onlyvisible --name '^Porchlit Help - ' >/dev/null ||
    fail "the help file was not found"
  xdotool windowfocus --sync "$frame"
  sleep 0.5
  xdotool key --delay 100 alt+f i
  ini=$XDG_CONFIG_HOME/porchlit/PORCHLIT.INI
  for _ in $(seq 100); do [ -s "$ini" ] && break; sleep 0.1; done
  [ -s "$ini" ] && grep -q '^\[Fonts\]' "$ini" || fail "Save Ini File did not write $ini"
fi
kill "$gui_pid" 2>/dev/null
wait "$gui_pid" 2>/dev/null
gui_pid=
[ -e "$root/usr/bin/PORCHLIT.INI" ] && fail "a settings file was written beside the program"

if [ "$failures" -ne 0 ]; then
  echo "package check: $failures failures"
  exit 1
fi
echo "package check: $(basename "$deb") passed"
