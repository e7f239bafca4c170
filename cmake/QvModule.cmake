# qv_module(): the OBJECT library of the calling source folder, made of every
# .cpp file in it.  Files listed in EXCLUDE stay out (they are built by a
# target of their own, such as the program entry).
#
# Build cost: <windows.h> is most of what a platform file compiles.  The
# files that include it themselves compile over one precompiled header of
# the system headers, built once per build folder (qv_system_pch) and reused
# by every folder; files that do not include it are left as they are, since
# loading the header would cost them more than it saves.  <stdio.h> stays
# out of it: it decides whether the log's format checking applies, and a
# file keeps the checking its own includes give it.
function(qv_module)
  cmake_parse_arguments(QM "" "" "EXCLUDE" ${ARGN})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "${rel}")
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${QM_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(srcs)
    add_library(${name} OBJECT ${srcs})
    set_property(GLOBAL APPEND PROPERTY QV_OBJECT_LIBS ${name})
    set(pch_users 0)
    foreach(src ${srcs})
      file(STRINGS ${src} includes_windows REGEX "^#include <windows\\.h>" LIMIT_COUNT 1)
      if(includes_windows)
        math(EXPR pch_users "${pch_users} + 1")
      else()
        set_source_files_properties(${src} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
    if(pch_users)
      qv_system_pch()
      target_precompile_headers(${name} REUSE_FROM qv_system_pch)
    endif()
  endif()
endfunction()

# The shared precompiled header of the system headers (see qv_module).
function(qv_system_pch)
  if(TARGET qv_system_pch)
    return()
  endif()
  set(owner ${CMAKE_BINARY_DIR}/qv_system_pch.cpp)
  if(NOT EXISTS ${owner})
    file(WRITE ${owner} "// Owner of the precompiled system headers; compiles to nothing.\n")
  endif()
  add_library(qv_system_pch OBJECT ${owner})
  target_precompile_headers(qv_system_pch PRIVATE
    <windows.h> <stddef.h> <stdint.h> <string.h> <wchar.h> <new>)
endfunction()
