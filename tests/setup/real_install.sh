#!/usr/bin/env bash
# Installs Porchlit for real: makes a medium, runs SETUP under X into a
# fresh home, answers it with the keyboard and mouse as a user would, then
# starts the installed program from its launchers and by opening a .PLT.
# usage: real_install.sh BIN_DIR SOURCE_DIR [PROGRAM_BIN_DIR]
#   BIN_DIR holds setup and porchlit-lz; without PROGRAM_BIN_DIR (holding
#   the real porchlit and porchlit.hlp) a stand-in program is installed.
#   SETUP_MEDIUM=DIR installs from a medium made before (make medium's
#   build/medium) instead of one made here; SETUP_SHOTS=DIR keeps
#   screenshots of the way.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  for tool in xvfb-run xdotool gio; do
    if ! command -v "$tool" >/dev/null; then
      echo "real_install: $tool is not installed; skipped"
      exit 77
    fi
  done
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$@"
fi
shift
bin=$1 src=$2 real=${3:-}

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "real_install: FAILED: $*" >&2; exit 1; }
shot() { [ -n "${SETUP_SHOTS:-}" ] && mkdir -p "$SETUP_SHOTS" && import -window root "$SETUP_SHOTS/$1.png" || true; }

# What goes on the medium.
stage=$work/bin
mkdir -p "$stage"
cp "$bin/setup" "$bin/porchlit-lz" "$stage/"
if [ -n "$real" ]; then
  cp "$real/porchlit" "$real/porchlit.hlp" "$stage/"
else
  cat >"$stage/porchlit" <<'STANDIN'
#!/bin/sh
# Stand-in program: notes how it was started and what lies beside it.
{
  echo "started=$0"
  echo "program=$(readlink -f "$0")"
  for a in "$@"; do echo "arg=$a"; done
  ls "$(dirname "$(readlink -f "$0")")" | sed 's/^/beside=/'
} >"$PORCHLIT_STANDIN_LOG.part" && mv "$PORCHLIT_STANDIN_LOG.part" "$PORCHLIT_STANDIN_LOG"
STANDIN
  chmod +x "$stage/porchlit"
  echo "<html><body>Porchlit help</body></html>" >"$stage/porchlit.hlp"
fi

# A medium made without the help file says so and leaves it out.
mkdir -p "$work/nohelp"
cp "$stage/setup" "$stage/porchlit-lz" "$stage/porchlit" "$work/nohelp/"
"$src/setup/make-medium" "$work/nohelp" "$work/medium-nohelp" | grep -q "PORCHLIT.HL_ left out" ||
  fail "make-medium did not report the missing help file"
[ ! -e "$work/medium-nohelp/PORCHLIT.HL_" ] || fail "PORCHLIT.HL_ made from nothing"

medium=${SETUP_MEDIUM:-$work/medium}
[ -n "${SETUP_MEDIUM:-}" ] || "$src/setup/make-medium" "$stage" "$medium" >/dev/null
for f in SETUP PORCHLIT.EX_ PORCHLIT.HL_; do
  [ -f "$medium/$f" ] || fail "medium lacks $f"
done
[ "$(head -c 4 "$medium/PORCHLIT.EX_")" = SZDD ] || fail "PORCHLIT.EX_ is not compressed"
"$bin/porchlit-lz" expand "$medium/PORCHLIT.EX_" "$work/expected.exe" || fail "PORCHLIT.EX_ does not expand"
"$bin/porchlit-lz" expand "$medium/PORCHLIT.HL_" "$work/expected.hlp" || fail "PORCHLIT.HL_ does not expand"
# A stand-in is a script; anything else is the real program.
[ "$(head -c 2 "$work/expected.exe")" = '#!' ] && real= || real=yes

unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CONFIG_DIRS PORCHLIT_DRIVES
# A desktop that reads its own merged menus, as LXDE does.
export XDG_MENU_PREFIX=lxde-
export PORCHLIT_STANDIN_LOG=$work/started
cd "$work"

window() { timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1; }
answer() { # window-title-pattern keys...
  local w
  w=$(window "$1") || fail "no window named like '$1'"
  [ -n "$w" ] || fail "no window named like '$1'"
  xdotool windowfocus --sync "$w"
  sleep 0.3
  shift
  [ $# -gt 0 ] && xdotool key --delay 50 "$@"
  return 0
}
ended() { # pid what
  for _ in $(seq 1 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && fail "SETUP did not end $2"
  wait "$1" || fail "SETUP ended with $? $2"
}

# Enter is Cancel's, also with the focus left on Install by an install
# that stopped (here: No to creating the destination).
export HOME=$work/enter
mkdir -p "$HOME"
"$medium/SETUP" >"$work/setup.log" 2>&1 &
setup_pid=$!
frame=$(window '^Install Porchlit$') || fail "the installer window did not appear"
sleep 0.5
xdotool mousemove --window "$frame" 296 148 click 1 # Install
answer '^Porchlit Setup$' Return
answer '^c:.porchlit$' Escape # Destination does not exist. Create it? -- No
sleep 0.5
kill -0 "$setup_pid" 2>/dev/null || fail "SETUP ended when the install stopped"
answer '^Install Porchlit$' Return
ended "$setup_pid" "on Enter after a stopped install"
[ -z "$(ls -A "$HOME")" ] || fail "a cancelled install left $(ls -A "$HOME")"

# One install as a user makes it: HOME, then the folder typed after c:\,
# or typed as it stands when it is a host folder (it starts with /).
install_into() {
  export HOME=$1
  local dest=$2 typed target sep
  if [[ $dest == /* ]]; then
    typed=$dest target=$dest sep=/
  else
    typed="c:\\$dest" target="$HOME/$dest" sep=\\
  fi
  mkdir -p "$HOME"

  # SETUP, as from a floppy: its directory is drive A:.
  "$medium/SETUP" >"$work/setup.log" 2>&1 &
  setup_pid=$!

  frame=$(window '^Install Porchlit$') || fail "the installer window did not appear"
  sleep 0.5
  shot 1-installer
  xdotool mousemove --window "$frame" 296 148 click 1 # Install

  answer '^Porchlit Setup$'
  shot 2-destination
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$typed"
  xdotool key Return
  answer 'my porch' Return # Destination does not exist. Create it? -- Yes
  # The banker's name and company, for the flyers' banker line.
  sleep 0.5
  answer '^Porchlit Setup$'
  shot 3-name
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "Pat Lender"
  xdotool key Return
  sleep 0.5
  answer '^Porchlit Setup$'
  xdotool type --delay 20 "First Ourtown Mortgage"
  xdotool key Return
  answer '^Question\?$'
  shot 4-question
  xdotool key Return       # the program group -- Yes
  answer '^SUCESS$'
  shot 5-success
  xdotool key Return

  ended "$setup_pid" "after its success message"

  # What the install left.
  [ -x "$target/PORCHLIT.EXE" ] || fail "no runnable $target/PORCHLIT.EXE"
  [ -f "$target/PORCHLIT.HLP" ] || fail "no $target/PORCHLIT.HLP"
  cmp -s "$target/PORCHLIT.EXE" "$work/expected.exe" || fail "PORCHLIT.EXE differs from the program"
  cmp -s "$target/PORCHLIT.HLP" "$work/expected.hlp" || fail "PORCHLIT.HLP differs from the help file"
  # The store's quoted form: \\ and \" for a backslash and a quotation mark.
  local command="$typed${sep}porchlit.exe %1"
  command=${command//\\/\\\\}
  command=${command//\"/\\\"}
  grep -qxF "@=\"$command\"" <(tr -d '\r' <"$HOME/.config/porchlit/classes.reg") ||
    fail "the open command is not registered"
  apps=$HOME/.local/share/applications
  for f in "$apps/porchlit.desktop" "$apps/vorlane-porchlit.desktop" \
    "$HOME/.local/share/desktop-directories/vorlane.directory" \
    "$HOME/.config/menus/applications-merged/vorlane.menu" \
    "$HOME/.config/menus/lxde-applications-merged/vorlane.menu" \
    "$HOME/.local/share/icons/hicolor/128x128/apps/porchlit.png" \
    "$HOME/.local/share/mime/packages/porchlit.xml"; do
    [ -f "$f" ] || fail "no $f"
  done
  for f in "$apps/porchlit.desktop" "$apps/vorlane-porchlit.desktop"; do
    grep -qx 'Icon=porchlit' "$f" || fail "$f has no Icon=porchlit"
  done
  [ "$(readlink -f "$HOME/.local/share/porchlit/bin/porchlit")" = "$target/PORCHLIT.EXE" ] ||
    fail "the launchers' link does not lead to the installed program"

  # The banker's name reaches the installed program's settings, and a new
  # flyer drawn from them carries it.
  grep -q '^Name=Pat Lender' "$target/PORCHLIT.INI" || fail "no [Owner] Name in PORCHLIT.INI"
  grep -q '^Company=First Ourtown Mortgage' "$target/PORCHLIT.INI" || fail "no [Owner] Company in PORCHLIT.INI"
  if [ -x "$bin/porchlit-render" ] && command -v pdftotext >/dev/null; then
    "$bin/porchlit-render" --ini "$target/PORCHLIT.INI" -o "$work/new.pdf" || fail "porchlit-render failed"
    pdftotext "$work/new.pdf" - | tr '\n' ' ' | grep -q 'contact Pat Lender at First Ourtown Mortgage' ||
      fail "a new flyer does not carry the banker's name"
  fi

  started() { # what the program noted, once it has
    for _ in $(seq 1 100); do [ -f "$PORCHLIT_STANDIN_LOG" ] && break; sleep 0.1; done
    [ -f "$PORCHLIT_STANDIN_LOG" ] || fail "the program did not start ($1)"
  }
  run_real() { # the real program: a window of its own appears
    local w
    w=$(timeout 30 xdotool search --sync --onlyvisible --class porchlit | head -n 1) || true
    [ -n "$w" ] || fail "the installed program showed no window ($1)"
    sleep 1
    shot "6-$1"
    local pid
    pid=$(xdotool getwindowpid "$w") || fail "no process for the program's window ($1)"
    [ "$(readlink "/proc/$pid/exe")" = "$target/PORCHLIT.EXE" ] || fail "the window is not the installed program's ($1)"
    kill "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  }

  # Two documents of the right size (a record of zeros).
  head -c 1424 /dev/zero >"$work/flyer one.plt"
  cp "$work/flyer one.plt" "$work/FLYER TWO.PLT"

  # The file-type launcher, through its Exec line, with a document.
  rm -f "$PORCHLIT_STANDIN_LOG"
  gio launch "$apps/porchlit.desktop" "$work/flyer one.plt" >/dev/null 2>&1 &
  if [ -n "$real" ]; then run_real launcher; else
    started launcher
    grep -qxF "program=$target/PORCHLIT.EXE" "$PORCHLIT_STANDIN_LOG" || fail "launcher started $(head -n 1 "$PORCHLIT_STANDIN_LOG")"
    grep -qxF "arg=$work/flyer one.plt" "$PORCHLIT_STANDIN_LOG" || fail "launcher did not pass the document"
    [ "$(grep -c '^arg=' "$PORCHLIT_STANDIN_LOG")" = 1 ] || fail "launcher passed more than the document"
    grep -qx 'beside=PORCHLIT.HLP' "$PORCHLIT_STANDIN_LOG" || fail "the help file is not beside the program"
  fi
  wait

  # Opening a document, as a double click in a file manager does.
  [ "$(gio info -a standard::content-type "$work/FLYER TWO.PLT" | sed -n 's/.*standard::content-type: //p')" = \
    application/x-porchlit ] || fail "FLYER TWO.PLT is not taken for a Porchlit flyer"
  rm -f "$PORCHLIT_STANDIN_LOG"
  gio open "$work/FLYER TWO.PLT" >/dev/null 2>&1 &
  if [ -n "$real" ]; then run_real open; else
    started open
    grep -qxF "arg=$work/FLYER TWO.PLT" "$PORCHLIT_STANDIN_LOG" || fail "opening the document did not start Porchlit with it"
  fi
  wait

  # The program group's menu item.
  rm -f "$PORCHLIT_STANDIN_LOG"
  gio launch "$apps/vorlane-porchlit.desktop" >/dev/null 2>&1 &
  if [ -n "$real" ]; then run_real menu; else
    started menu
    grep -qxF "program=$target/PORCHLIT.EXE" "$PORCHLIT_STANDIN_LOG" || fail "the menu item started something else"
    ! grep -q '^arg=' "$PORCHLIT_STANDIN_LOG" || fail "the menu item passed arguments"
  fi
  wait

  # And away again: all but the settings; a second run finds nothing.
  "$medium/SETUP" --uninstall >"$work/uninstall.out" 2>"$work/uninstall.err" ||
    fail "setup --uninstall failed: $(cat "$work/uninstall.err")"
  [ ! -s "$work/uninstall.err" ] || fail "setup --uninstall said: $(cat "$work/uninstall.err")"
  grep -qxF "removed $target/PORCHLIT.EXE" "$work/uninstall.out" || fail "the program was not removed"
  grep -qxF "kept $target/PORCHLIT.INI" "$work/uninstall.out" || fail "PORCHLIT.INI is not said to be kept"
  # What stays besides the settings is the desktop's caches, refreshed.
  local left
  left=$(cd "$HOME" && find . \( -type f -o -type l \) ! -path './.local/share/mime/*' \
    ! -path ./.local/share/applications/mimeinfo.cache | sort)
  if [ "$target" = "$HOME/$dest" ]; then
    [ "$left" = "./$dest/PORCHLIT.INI" ] || fail "setup --uninstall left: $left"
  else
    [ -z "$left" ] || fail "setup --uninstall left: $left"
    [ -f "$target/PORCHLIT.INI" ] || fail "setup --uninstall took $target/PORCHLIT.INI"
  fi
  [ -z "$(ls -A "$HOME/.local/share/mime/packages")" ] || fail "the MIME package stayed"
  gio info -a standard::content-type "$work/FLYER TWO.PLT" | grep -q application/x-porchlit &&
    fail "FLYER TWO.PLT is still taken for a Porchlit flyer"
  [ "$("$medium/SETUP" --uninstall 2>&1)" = "Nothing to remove." ] || fail "a second setup --uninstall found more"

  echo "real_install: installed into '$target', started from its launchers and removed"
}

# A folder with the shell's and the launchers' own characters; a home with
# a per cent sign (the launchers' Exec must not start with it) and the
# folder with a quotation mark; a home with a quotation mark and a folder
# that would end the group command's argument; a host folder, typed from
# the root, outside the home.
install_into "$work/home" 'my porch $lit 50%off'
install_into "$work/pat 50%" 'my porch say "hi"'
install_into "$work/the \"porch\"" 'my porch x")]['
install_into "$work/host home" "$work/my porch on the host"
