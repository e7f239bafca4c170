# mingw-w64 cross toolchain, posix thread model (std::thread, static winpthread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QV_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${QV_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${QV_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QV_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Floating point: the map's path checksum and the groundcover placements must
# come out the same on both targets, so the 32-bit build does its float
# arithmetic in SSE registers of the declared width (x87 keeps wider
# intermediates), never contracts a multiply and an add into one rounding,
# and never relaxes IEEE rules (no fast-math anywhere).  engine/map refuses to
# compile without SSE arithmetic.
# (Compile options rather than cached flags, so an existing build folder
# takes them at its next configure.)
add_compile_options(-msse2 -mfpmath=sse -ffp-contract=off)
