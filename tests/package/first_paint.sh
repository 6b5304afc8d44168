#!/usr/bin/env bash
# Until the first document has painted, the program loads none of what
# only later commands need: no image plugin (our pictures and those of the
# style are PNG files, read as such), no print plugin and no library of
# the printing system.
# Usage: first_paint.sh BIN-DIR
set -u
bin=$(cd "$1" && pwd) || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config"
cd "$work" || exit 1
"$bin/porchlit-render" --save house.plt >/dev/null 2>&1 || { echo "FAIL: no document to open"; exit 1; }

PORCHLIT_QUIT_AFTER_PAINT=1 LD_DEBUG=files timeout 60 "$bin/porchlit" house.plt >/dev/null 2>"$work/start.log"
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: porchlit exited $rc"; tail -n 20 "$work/start.log"; exit 1; }
grep -q "first document painted" "$work/start.log" || { echo "FAIL: the document never painted"; exit 1; }

# What the dynamic loader started before the paint was reported.
early=$(sed -n '/first document painted/q;/calling init:/p' "$work/start.log")
loaded=$(grep -E '/(imageformats|printsupport)/|libcups\.so' <<<"$early")
if [ -n "$loaded" ]; then
    echo "FAIL: loaded before the first paint:"
    sed 's/^.*calling init: /  /' <<<"$loaded"
    exit 1
fi
echo "first paint: $(grep -c 'calling init:' <<<"$early") libraries, none of them for images or printing"
