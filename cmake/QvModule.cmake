# qv_module(): the OBJECT library of the calling source folder, made of every
# .cpp file in it.  Files listed in EXCLUDE stay out (they are built by a
# target of their own, such as the program entry).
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
  endif()
endfunction()
