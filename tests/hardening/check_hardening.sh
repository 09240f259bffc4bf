#!/bin/sh
# usage: check_hardening.sh full|binding FILE...
# binding: full RELRO (a GNU_RELRO segment and immediate binding). full: also the stack protector
# and checked libc calls (_FORTIFY_SOURCE) in use.
level=$1
shift
status=0
fail() {
    echo "$1: $2"
    status=1
}
for f in "$@"; do
    [ -f "$f" ] || { fail "$f" "missing"; continue; }
    readelf -lW "$f" | grep -q GNU_RELRO || fail "$f" "no RELRO segment"
    readelf -dW "$f" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fail "$f" "no immediate binding (only partial RELRO)"
    if [ "$level" = full ]; then
        syms=$(readelf --dyn-syms -W "$f")
        echo "$syms" | grep -q '__stack_chk_fail' || fail "$f" "no stack protector"
        echo "$syms" | grep -Eq '__[a-z0-9_]+_chk' || fail "$f" "no checked libc calls (_FORTIFY_SOURCE)"
    fi
    [ $status -eq 0 ] && echo "$f: $level hardening"
done
exit $status
