# Helpers that give every target of ours the same warnings and precompiled
# header, and check what each library includes against its DEPS.

include("${CMAKE_CURRENT_LIST_DIR}/IncludeRights.cmake")

set(MORWICK_WARNINGS -Wall -Wextra -Werror -Wno-error=deprecated-declarations)

# Every target compiles its sources a batch at a time, each batch one
# compiler call over the files it includes: the headers are read and the
# code of the inline functions and templates they share is made once per
# batch instead of once per file, which takes two fifths off the clean
# build. So the names a file keeps to itself (in an anonymous namespace, or
# static) are unique within its target: scripts/check-batches finds a call
# that reaches another file's helper instead of failing to build.
#
# In the instrumented test build a batch spends much of its time on what
# its files share, and a library's files share much: the libraries compiled
# as one batch each took 709 s of CPU instead of 966 s in batches of eight
# (the window's 40 files 75 s instead of 137 s), at no more than 1.3 GB of
# memory. A test file's own code weighs more: the 54 files of the window
# tests as one batch took 231 s instead of 297 s in seven, but 3 GB of
# memory, which grows with the tests. So there the libraries and programs
# are one batch each (up to 64 files) and the tests keep batches of eight;
# the release build keeps batches of eight, which spread over many cores.
option(MORWICK_UNITY "Compile each target's sources in batches" ON)
if(MORWICK_SANITIZE)
  set(morwick_default_batch 64)
else()
  set(morwick_default_batch 8)
endif()
set(MORWICK_UNITY_BATCH_SIZE ${morwick_default_batch} CACHE STRING
  "Sources per batch of a library or program when MORWICK_UNITY is on (0: one batch a target)")
set(MORWICK_TEST_UNITY_BATCH_SIZE 8 CACHE STRING
  "Sources per batch of a test binary when MORWICK_UNITY is on (0: one batch a target)")
# A batch takes up to about 1.5 GB of memory to compile: no more compilers
# at once than the machine's memory holds, whatever the jobs (two on a
# machine of 4 GB or more, three from 6 GB).
cmake_host_system_information(RESULT morwick_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR morwick_compile_slots "${morwick_memory_mib} / 2000")
if(morwick_compile_slots LESS 1)
  set(morwick_compile_slots 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS morwick_compile=${morwick_compile_slots})
set(CMAKE_JOB_POOL_COMPILE morwick_compile)
if(MORWICK_UNITY)
  # A class of one file that holds a member of an anonymous-namespace type
  # of the same file is only a fault in a header; in a batch every file is
  # an included one.
  list(APPEND MORWICK_WARNINGS -Wno-subobject-linkage)
endif()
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
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ${MORWICK_UNITY} UNITY_BUILD_BATCH_SIZE ${MORWICK_UNITY_BATCH_SIZE})
  target_link_libraries(${target} PUBLIC morwick_qt)
  target_precompile_headers(${target} REUSE_FROM morwick_pch)
endfunction()

# A target that may include every folder of src: the application's main,
# the tests, the benchmarks.
function(morwick_common target)
  morwick_flags(${target})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src")
endfunction()

# morwick_library(NAME folder [EXCLUDE subfolder-or-file...]
#                 [WITHOUT_WIDGETS | CORE_ONLY] DEPS ...): a static library of
# every source in src/<folder> (recursively, less the excluded subfolders and
# files, which belong to libraries of their own), re-globbed when files come
# and go, linked with its DEPS. The DEPS of the libraries in src/CMakeLists.txt
# are the table of what may include what: a library may include its own
# folder (less the excluded parts) and what the libraries in its DEPS may
# (nested folders as they are), whatever the order the libraries are
# declared in, and the build checks every include against that and that
# each library of its DEPS is included from (cmake/IncludeRights.cmake).
set(MORWICK_LIBRARIES "" CACHE INTERNAL "")
function(morwick_library name folder)
  cmake_parse_arguments(ARG "WITHOUT_WIDGETS;CORE_ONLY" "" "DEPS;EXCLUDE" ${ARGN})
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
    if(ARG_WITHOUT_WIDGETS OR ARG_CORE_ONLY)
      # Qt Core and Gui alone (or Core alone), and no shared precompiled
      # header (which holds QWidget): a widget header included here is not
      # found.
      target_compile_options(${name} PRIVATE ${MORWICK_WARNINGS})
      set_target_properties(${name} PROPERTIES
        UNITY_BUILD ${MORWICK_UNITY} UNITY_BUILD_BATCH_SIZE ${MORWICK_UNITY_BATCH_SIZE})
      if(ARG_CORE_ONLY)
        target_link_libraries(${name} PUBLIC morwick_qt_core)
      else()
        target_link_libraries(${name} PUBLIC morwick_qt_gui)
      endif()
    else()
      morwick_flags(${name})
    endif()
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    morwick_include_rights(${name} "${folder}" EXCLUDE ${ARG_EXCLUDE} DEPS ${ARG_DEPS} SOURCES ${sources})
    set(MORWICK_LIBRARIES ${MORWICK_LIBRARIES} ${name} CACHE INTERNAL "")
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE morwick_qt ${ARG_DEPS})
    morwick_include_rights(${name} "${folder}" EXCLUDE ${ARG_EXCLUDE} DEPS ${ARG_DEPS})
  endif()
endfunction()

# morwick_module(NAME ENTRY source SEES folder [file-or-folder...] LINKS ...
#                OPENED_BY source MACRO name): a module beside the application
# binary, built from its entry source apart from the libraries and linked
# with LINKS alone (what it sees, see morwick_module_sees), showing only its
# entry points. The source that opens it when first needed knows its file
# name as MACRO.
set_property(GLOBAL PROPERTY MORWICK_MODULES "")
function(morwick_module name)
  cmake_parse_arguments(ARG "" "ENTRY;OPENED_BY;MACRO" "SEES;LINKS" ${ARGN})
  add_library(${name} MODULE ${ARG_ENTRY})
  target_compile_options(${name} PRIVATE ${MORWICK_WARNINGS})
  target_compile_definitions(${name} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  morwick_module_sees(${name} ${ARG_SEES})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin"
    CXX_VISIBILITY_PRESET hidden)
  set_source_files_properties(${ARG_OPENED_BY} PROPERTIES COMPILE_DEFINITIONS
    "${ARG_MACRO}=\"$<TARGET_FILE_NAME:${name}>\"")
  set_property(GLOBAL APPEND PROPERTY MORWICK_MODULES ${name})
endfunction()

# morwick_module_sees(target folder [file-or-folder...]): a module or program
# built from src/<folder> apart from the libraries may include that folder and
# the given paths of src, nothing else (checked as a library's includes are).
function(morwick_module_sees target folder)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/${folder}/*.h")
  morwick_include_paths(${target} "${folder}" ${ARGN} SOURCES ${sources})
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
