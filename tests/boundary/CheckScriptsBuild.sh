#!/usr/bin/env bash
# scripts/run builds only the program (its target brings the resources folder along) before it
# starts it; scripts/test builds the whole tree before it tests it. Both run with stand-ins for
# cmake, ctest, dpkg-query and the program, which record how they were called.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/build/bundle/bin"
stand_in() { printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$2" "$work" >"$1"; chmod +x "$1"; }
stand_in "$work/bin/cmake" cmake
stand_in "$work/bin/ctest" ctest
stand_in "$work/build/bundle/bin/conchiva" conchiva
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin/dpkg-query"
unset CONCHIVA_SHUFFLED CONCHIVA_SANITIZE CONCHIVA_WERROR
export PATH="$work/bin:$PATH" CONCHIVA_BUILD_DIR="$work/build" CONCHIVA_JOBS=1 QT_QPA_PLATFORM=offscreen

failed=0
expect() { # what, the calls that were expected (build and after), the calls made
    if [ "$2" != "$3" ]; then
        printf '%s:\n  expected: %s\n  made:     %s\n' "$1" "$2" "$3" >&2
        failed=1
    fi
}
calls() { grep -v '^cmake -S' "$work/calls" | paste -sd'|'; rm -f "$work/calls"; }

"$root/scripts/run" --given
expect "scripts/run" "cmake --build $work/build -j 1 --target conchiva|conchiva --given" "$(calls)"

"$root/scripts/test" -R Given
expect "scripts/test" "cmake --build $work/build -j 1|ctest --output-on-failure -j 1 --timeout 300 -R Given" "$(calls)"
exit $failed
