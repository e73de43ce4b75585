# Helpers that give every target of ours the same warnings and precompiled
# header, and each library the include root of its layer.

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

# What every target of ours shares; its include root is the library's own
# view (morwick_library) or, for everything else, the whole source tree.
function(morwick_flags target)
  target_compile_options(${target} PRIVATE ${MORWICK_WARNINGS})
  target_link_libraries(${target} PUBLIC morwick_qt)
  target_precompile_headers(${target} REUSE_FROM morwick_pch)
endfunction()

# A target that may include every folder of src: the application's main,
# the tests, the benchmarks.
function(morwick_common target)
  morwick_flags(${target})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src")
endfunction()

# The folders of src a library may include, as links in a folder of its own
# under the build tree (<build>/include/<library>/core -> src/core, …): its
# own folder and those of the libraries it depends on, and nothing else, so
# that an include of a higher layer fails to compile.
function(morwick_include_view name folder deps)
  string(REGEX REPLACE "/.*" "" top "${folder}")
  set(seen ${top})
  foreach(dep IN LISTS deps)
    get_property(dep_seen GLOBAL PROPERTY MORWICK_SEES_${dep})
    list(APPEND seen ${dep_seen})
  endforeach()
  list(REMOVE_DUPLICATES seen)
  list(SORT seen)
  set_property(GLOBAL PROPERTY MORWICK_SEES_${name} ${seen})
  set(view "${PROJECT_BINARY_DIR}/include/${name}")
  file(MAKE_DIRECTORY "${view}")
  # Links are only added and removed, never remade, so that configuring
  # again during a build leaves the compilers their paths.
  file(GLOB present RELATIVE "${view}" "${view}/*")
  foreach(link IN LISTS present)
    if(NOT link IN_LIST seen)
      file(REMOVE "${view}/${link}")
    endif()
  endforeach()
  foreach(visible IN LISTS seen)
    if(NOT IS_SYMLINK "${view}/${visible}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${visible}" "${view}/${visible}" SYMBOLIC)
    endif()
  endforeach()
  set(MORWICK_INCLUDE_VIEW "${view}" PARENT_SCOPE)
endfunction()

# morwick_library(NAME folder [EXCLUDE subfolder-or-file...] DEPS ...): a
# static library of every source in src/<folder> (recursively, less the
# excluded subfolders and files, which belong to libraries of their own),
# re-globbed when files come and go. It sees only its own folder and the
# folders of the libraries in DEPS (and theirs).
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
  set(library_deps "")
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^morwick_" AND NOT dep STREQUAL "morwick_thirdparty" AND NOT dep STREQUAL "morwick_resources")
      list(APPEND library_deps ${dep})
    endif()
  endforeach()
  morwick_include_view(${name} ${folder} "${library_deps}")
  if(has_cpp)
    add_library(${name} STATIC ${sources})
    morwick_flags(${name})
    target_include_directories(${name} PRIVATE "${MORWICK_INCLUDE_VIEW}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    set(MORWICK_LIBRARIES ${MORWICK_LIBRARIES} ${name} CACHE INTERNAL "")
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE morwick_qt ${ARG_DEPS})
  endif()
endfunction()

# morwick_sees_qt_private_headers(source...): the sources (of the calling
# folder) see Qt's private headers (qt6-base-private-dev), as system
# headers; no other file does.
function(morwick_sees_qt_private_headers)
  set(options "")
  foreach(private_target Qt6::GuiPrivate Qt6::CorePrivate)
    get_target_property(dirs ${private_target} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
      list(APPEND options "-isystem" "${dir}")
    endforeach()
  endforeach()
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()
