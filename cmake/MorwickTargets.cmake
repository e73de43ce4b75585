# Helpers that give every target of ours the same warnings, include root and
# precompiled header.

set(MORWICK_WARNINGS -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
# Lets ccache hash the precompiled header's source instead of refusing the call.
if(CCACHE_PROGRAM)
  list(APPEND MORWICK_WARNINGS -fpch-preprocess)
endif()

# A small chosen set of Qt headers: the whole <QtWidgets> as a precompiled
# header was measured slower than none at all.
add_library(morwick_pch STATIC "${PROJECT_SOURCE_DIR}/cmake/pch.cpp")
target_link_libraries(morwick_pch PUBLIC morwick_qt)
target_compile_options(morwick_pch PRIVATE ${MORWICK_WARNINGS})
target_precompile_headers(morwick_pch PRIVATE
  <functional> <memory> <optional> <vector> <algorithm>
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList>
  <QtCore/QHash> <QtCore/QPointer> <QtCore/QTimer> <QtCore/QVariant>
  <QtGui/QColor> <QtGui/QFont> <QtWidgets/QWidget>)

function(morwick_common target)
  target_compile_options(${target} PRIVATE ${MORWICK_WARNINGS})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC morwick_qt)
  target_precompile_headers(${target} REUSE_FROM morwick_pch)
endfunction()

# morwick_library(NAME folder [EXCLUDE subfolder-or-file...] DEPS ...): a
# static library of every source in src/<folder> (recursively, less the
# excluded subfolders and files, which belong to libraries of their own),
# re-globbed when files come and go.
set(MORWICK_LIBRARIES "" CACHE INTERNAL "")
function(morwick_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/${folder}/*.h")
  foreach(sub IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/src/${folder}/${sub}(/|$)")
  endforeach()
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${sources})
    morwick_common(${name})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    set(MORWICK_LIBRARIES ${MORWICK_LIBRARIES} ${name} CACHE INTERNAL "")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE morwick_qt ${ARG_DEPS})
  endif()
endfunction()
