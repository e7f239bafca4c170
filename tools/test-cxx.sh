#!/usr/bin/env bash
# Compiler launcher of the test program's own files and GoogleTest
# (tests/CMakeLists.txt): compiles with clang in place of the GNU compiler
# that CMake names, for the same target, with the same system headers and
# C++ library (the options before "--" name them), so that the objects link
# with the product's.
#   test-cxx.sh CLANG CCACHE|- OPTION... -- GNU_COMPILER ARGUMENTS...
clang=$1 cache=$2
shift 2
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  options+=("$1")
  shift
done
shift 2
args=()
header=0 out="" prev=""
for a in "$@"; do
  [ "$prev" = -x ] && [ "$a" = c++-header ] && header=1
  [ "$prev" = -o ] && out=$a
  prev=$a
  case "$a" in
    # GCC's own: clang's object writer takes the big object format by
    # itself when a file needs it.
    -Wa,-mbig-obj | -Wno-subobject-linkage) ;;
    *) args+=("$a") ;;
  esac
done
# A precompiled header is made from the header that its compile includes:
# clang would read the one it replaces (GCC's, or an older one) first.
[ "$header" = 1 ] && [ -n "$out" ] && rm -f "$out"
if [ "$cache" = - ]; then
  exec "$clang" "${options[@]}" "${args[@]}"
fi
exec "$cache" "$clang" "${options[@]}" "${args[@]}"
