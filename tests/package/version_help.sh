#!/usr/bin/env bash
# --version and --help answer on stdout with exit 0 and open no window:
# with the xcb platform and no display, a window would end the program
# with an error instead. Any other first argument is still a document.
# Usage: version_help.sh BIN-DIR VERSION
set -u
bin=$1 version=$2
fail=0
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

expect() { # what, got, want
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1: got '$2', want '$3'"
        fail=1
    fi
}

for prog in porchlit porchlit-render porchlit-lz; do
    out=$("$bin/$prog" --version 2>&1)
    expect "$prog --version exit" $? 0
    expect "$prog --version first line" "$(head -n 1 <<<"$out")" "$prog $version"
done
for prog in porchlit porchlit-render; do
    out=$("$bin/$prog" --help 2>&1)
    expect "$prog --help exit" $? 0
    expect "$prog --help first line" "$(head -n 1 <<<"$out")" "Usage: $prog $([ $prog = porchlit ] && echo '[DOCUMENT.plt]' || echo '[options] [DOCUMENT.plt ...]')"
done

# A first argument merely like an option is a document: the program goes on
# to the window, which the missing display refuses.
"$bin/porchlit" --versions >/dev/null 2>&1
rc=$?
[ $rc -eq 0 ] && { echo "FAIL: porchlit --versions was taken as an option"; fail=1; }

[ $fail -eq 0 ] && echo "version and help: all answered"
exit $fail
