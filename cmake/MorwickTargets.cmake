# Helpers that give every target of ours the same warnings and precompiled
# header, and each library the include root of its layer.

set(MORWICK_WARNINGS -Wall -Wextra -Werror -Wno-error=deprecated-declarations)

# Every target compiles its sources a batch at a time, each batch one
# compiler call over the files it includes: the headers are read and the
# code of the inline functions and templates they share is made once per
# batch instead of once per file, which takes two fifths off the clean
# build. So the names a file keeps to itself (in an anonymous namespace, or
# static) are unique within its target: scripts/check-batches finds a call
# that reaches another file's helper instead of failing to build.
option(MORWICK_UNITY "Compile each target's sources in batches" ON)
set(MORWICK_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch when MORWICK_UNITY is on")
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

# The paths under src (files and folders) that make up src/<folder> less its
# excluded parts (paths relative to the folder): the folder itself when
# nothing in it is excluded, else its entries one by one, going down only
# into the folders that hold an excluded part. Entries that come and go make
# CMake run again.
function(morwick_folder_entries out folder excludes)
  if(NOT excludes)
    set(${out} "${folder}" PARENT_SCOPE)
    return()
  endif()
  file(GLOB names CONFIGURE_DEPENDS LIST_DIRECTORIES true
    RELATIVE "${PROJECT_SOURCE_DIR}/src/${folder}" "${PROJECT_SOURCE_DIR}/src/${folder}/*")
  set(entries "")
  foreach(entry IN LISTS names)
    if(entry IN_LIST excludes)
      continue()
    endif()
    set(inner "")
    foreach(excluded IN LISTS excludes)
      string(FIND "${excluded}" "${entry}/" at)
      if(at EQUAL 0)
        string(LENGTH "${entry}/" length)
        string(SUBSTRING "${excluded}" ${length} -1 rest)
        list(APPEND inner "${rest}")
      endif()
    endforeach()
    if(inner)
      morwick_folder_entries(within "${folder}/${entry}" "${inner}")
      list(APPEND entries ${within})
    else()
      list(APPEND entries "${folder}/${entry}")
    endif()
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# The include view of a target: a folder of its own under the build tree
# (<build>/include/<target>) in which the given paths of src (files and
# folders, as morwick_folder_entries gives them) appear at their places as
# links, inside real folders: <view>/platform/NativePath.h ->
# src/platform/NativePath.h while <view>/platform/speech is absent, say.
# Includes keep their spelling ("textview/TextView.h") and find exactly what
# the view holds; an
# include of anything else fails to compile.
function(morwick_include_view name entries)
  set(view "${PROJECT_BINARY_DIR}/include/${name}")
  # A path inside a linked folder needs no link of its own; the folders
  # above a link are real.
  list(REMOVE_DUPLICATES entries)
  list(SORT entries)
  set(links "")
  set(folders "")
  foreach(entry IN LISTS entries)
    set(covered FALSE)
    set(above "")
    set(parent "${entry}")
    while(TRUE)
      get_filename_component(parent "${parent}" DIRECTORY)
      if(parent STREQUAL "")
        break()
      endif()
      if(DEFINED "link:${parent}")
        set(covered TRUE)
        break()
      endif()
      list(APPEND above "${parent}")
    endwhile()
    if(NOT covered)
      set("link:${entry}" TRUE)
      list(APPEND links "${entry}")
      foreach(folder IN LISTS above)
        if(NOT DEFINED "folder:${folder}")
          set("folder:${folder}" TRUE)
          list(APPEND folders "${folder}")
        endif()
      endforeach()
    endif()
  endforeach()
  # Links are only added and removed, never remade, so that configuring
  # again during a build leaves the compilers their paths.
  file(MAKE_DIRECTORY "${view}")
  file(GLOB_RECURSE present LIST_DIRECTORIES true RELATIVE "${view}" "${view}/*")
  list(SORT present)
  foreach(path IN LISTS present)
    if(IS_SYMLINK "${view}/${path}")
      if(NOT DEFINED "link:${path}")
        file(REMOVE "${view}/${path}")
      endif()
    elseif(IS_DIRECTORY "${view}/${path}")
      if(NOT DEFINED "folder:${path}")
        file(REMOVE_RECURSE "${view}/${path}")
      endif()
    elseif(EXISTS "${view}/${path}")
      file(REMOVE "${view}/${path}")
    endif()
  endforeach()
  foreach(folder IN LISTS folders)
    file(MAKE_DIRECTORY "${view}/${folder}")
  endforeach()
  foreach(link IN LISTS links)
    if(NOT IS_SYMLINK "${view}/${link}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${link}" "${view}/${link}" SYMBOLIC)
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY MORWICK_VIEWS ${name})
  set(MORWICK_INCLUDE_VIEW "${view}" PARENT_SCOPE)
endfunction()

# Fails the build of `target` (at the next build, before its objects) when
# one of its sources names a folder by ".." in an include, or includes a
# file beside it (the compiler looks in the including file's own folder
# first) that the target's view does not hold: both would reach past the
# view.
function(morwick_check_includes target view)
  set(list_file "${PROJECT_BINARY_DIR}/include/${target}.sources")
  string(REPLACE ";" "\n" listed "${ARGN}")
  # Written only when it changes, so the check reruns only then.
  file(CONFIGURE OUTPUT "${list_file}" CONTENT "${listed}\n" @ONLY)
  set(stamp "${PROJECT_BINARY_DIR}/include/${target}.checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DTARGET=${target}" "-DVIEW=${view}"
      "-DSOURCE_ROOT=${PROJECT_SOURCE_DIR}/src" "-DSOURCES=${list_file}"
      -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${ARGN} "${list_file}" "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${stamp}")
endfunction()

# A library's folder may hold the folder of another library only as an
# excluded part: otherwise both would build its sources and the outer one
# would see it.
function(morwick_check_nesting name folder excludes)
  get_property(known GLOBAL PROPERTY MORWICK_LIBRARY_NAMES)
  foreach(other IN LISTS known)
    get_property(other_folder GLOBAL PROPERTY MORWICK_FOLDER_${other})
    get_property(other_excludes GLOBAL PROPERTY MORWICK_EXCLUDES_${other})
    foreach(pair "${other};${other_folder};${folder};${other_excludes}" "${name};${folder};${other_folder};${excludes}")
      list(POP_FRONT pair outer outer_folder inner_folder)
      string(FIND "${inner_folder}" "${outer_folder}/" at)
      if(NOT at EQUAL 0)
        continue()
      endif()
      string(LENGTH "${outer_folder}/" length)
      string(SUBSTRING "${inner_folder}" ${length} -1 rest)
      set(excluded FALSE)
      foreach(part IN LISTS pair)
        string(FIND "${rest}/" "${part}/" at)
        if(at EQUAL 0)
          set(excluded TRUE)
        endif()
      endforeach()
      if(NOT excluded)
        message(FATAL_ERROR "src/${inner_folder} has a library of its own; add \"${rest}\" to the EXCLUDE of ${outer} (src/${outer_folder})")
      endif()
    endforeach()
  endforeach()
endfunction()

# morwick_library(NAME folder [EXCLUDE subfolder-or-file...] DEPS ...): a
# static library of every source in src/<folder> (recursively, less the
# excluded subfolders and files, which belong to libraries of their own),
# re-globbed when files come and go. It sees only its own folder (less the
# excluded parts) and those of the libraries in DEPS (and theirs), nested
# folders as they are.
set(MORWICK_LIBRARIES "" CACHE INTERNAL "")
set_property(GLOBAL PROPERTY MORWICK_LIBRARY_NAMES "")
set_property(GLOBAL PROPERTY MORWICK_VIEWS "")
function(morwick_library name folder)
  cmake_parse_arguments(ARG "WITHOUT_WIDGETS;CORE_ONLY" "" "DEPS;EXCLUDE" ${ARGN})
  morwick_check_nesting(${name} "${folder}" "${ARG_EXCLUDE}")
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
  # What it sees: its own folder and what each library among its DEPS sees.
  morwick_folder_entries(seen "${folder}" "${ARG_EXCLUDE}")
  set(seen_libraries ${name})
  foreach(dep IN LISTS ARG_DEPS)
    get_property(is_ours GLOBAL PROPERTY MORWICK_SEES_${dep} SET)
    if(is_ours)
      get_property(dep_seen GLOBAL PROPERTY MORWICK_SEES_${dep})
      get_property(dep_libraries GLOBAL PROPERTY MORWICK_SEES_LIBRARIES_${dep})
      list(APPEND seen ${dep_seen})
      list(APPEND seen_libraries ${dep_libraries})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES seen)
  list(SORT seen)
  list(REMOVE_DUPLICATES seen_libraries)
  set_property(GLOBAL PROPERTY MORWICK_SEES_${name} ${seen})
  set_property(GLOBAL PROPERTY MORWICK_SEES_LIBRARIES_${name} ${seen_libraries})
  set_property(GLOBAL PROPERTY MORWICK_FOLDER_${name} "${folder}")
  set_property(GLOBAL PROPERTY MORWICK_EXCLUDES_${name} "${ARG_EXCLUDE}")
  set_property(GLOBAL APPEND PROPERTY MORWICK_LIBRARY_NAMES ${name})
  # One header of each of its folders, for the layering tests.
  set(probes "")
  set(probed_folders "")
  list(SORT sources)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.h$")
      get_filename_component(dir "${s}" DIRECTORY)
      if(NOT dir IN_LIST probed_folders)
        list(APPEND probed_folders "${dir}")
        file(RELATIVE_PATH probe "${PROJECT_SOURCE_DIR}/src" "${s}")
        list(APPEND probes "${probe}")
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY MORWICK_PROBES_${name} ${probes})
  morwick_include_view(${name} "${seen}")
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
    target_include_directories(${name} PRIVATE "${MORWICK_INCLUDE_VIEW}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    morwick_check_includes(${name} "${MORWICK_INCLUDE_VIEW}" ${sources})
    set(MORWICK_LIBRARIES ${MORWICK_LIBRARIES} ${name} CACHE INTERNAL "")
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE morwick_qt ${ARG_DEPS})
  endif()
endfunction()

# morwick_module_view(target folder [file-or-folder...]): the include view
# of a module built from src/<folder> apart from the libraries (opened at
# run time): that folder and the given paths of src, nothing else.
function(morwick_module_view target folder)
  morwick_include_view(${target} "${folder};${ARGN}")
  set_property(GLOBAL PROPERTY MORWICK_MODULE_SEES_${target} "${ARGN}")
  target_include_directories(${target} PRIVATE "${MORWICK_INCLUDE_VIEW}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/${folder}/*.h")
  morwick_check_includes(${target} "${MORWICK_INCLUDE_VIEW}" ${sources})
endfunction()

# One test per include view (run by ctest as layering/<target>): the
# preprocessor, given the target's own include folders and a file outside
# src, finds a header of every folder of each library the target depends on
# and of no other library's folder (nested libraries included).
function(morwick_layering_tests)
  get_property(views GLOBAL PROPERTY MORWICK_VIEWS)
  get_property(libraries GLOBAL PROPERTY MORWICK_LIBRARY_NAMES)
  foreach(view IN LISTS views)
    get_property(is_library GLOBAL PROPERTY MORWICK_SEES_LIBRARIES_${view} SET)
    get_property(seen_libraries GLOBAL PROPERTY MORWICK_SEES_LIBRARIES_${view})
    get_property(module_sees GLOBAL PROPERTY MORWICK_MODULE_SEES_${view})
    set(probe_text "// What ${view} may include and what it may not (generated).\n")
    foreach(library IN LISTS libraries)
      get_property(probes GLOBAL PROPERTY MORWICK_PROBES_${library})
      foreach(probe IN LISTS probes)
        if(is_library)
          set(visible FALSE)
          if(library IN_LIST seen_libraries)
            set(visible TRUE)
          endif()
        else()
          set(visible FALSE)
          if(probe IN_LIST module_sees)
            set(visible TRUE)
          endif()
        endif()
        if(visible)
          string(APPEND probe_text "#if !__has_include(\"${probe}\")\n#error \"${view} cannot include ${probe} (${library}, which it depends on)\"\n#endif\n")
        else()
          string(APPEND probe_text "#if __has_include(\"${probe}\")\n#error \"${view} can include ${probe} (${library}, which it does not depend on)\"\n#endif\n")
        endif()
      endforeach()
    endforeach()
    foreach(file IN LISTS module_sees)
      string(APPEND probe_text "#if !__has_include(\"${file}\")\n#error \"${view} cannot include ${file}\"\n#endif\n")
    endforeach()
    set(probe_file "${PROJECT_BINARY_DIR}/layering/${view}.cpp")
    file(CONFIGURE OUTPUT "${probe_file}" CONTENT "${probe_text}" @ONLY)
    set(dirs "$<TARGET_PROPERTY:${view},INCLUDE_DIRECTORIES>")
    add_test(NAME layering/${view}
      COMMAND "${CMAKE_CXX_COMPILER}" -E -o /dev/null "$<$<BOOL:${dirs}>:-I$<JOIN:${dirs},;-I>>" "${probe_file}"
      COMMAND_EXPAND_LISTS)
  endforeach()

  # The build's check of includes (cmake/CheckIncludes.cmake) on a small tree
  # of its own: a file that climbs out of its folder with "..", and one that
  # includes a file beside it that its view does not hold, are each named; a
  # file with neither passes.
  set(tree "${PROJECT_BINARY_DIR}/layering/check")
  file(MAKE_DIRECTORY "${tree}/src/outer/nested" "${tree}/src/other" "${tree}/view/outer")
  file(WRITE "${tree}/src/outer/Climbing.cpp" "#include \"../other/Other.h\"\n")
  file(WRITE "${tree}/src/outer/Nesting.cpp" "#include \"nested/Nested.h\"\n#include \"outer/Outer.h\"\n")
  file(WRITE "${tree}/src/outer/Plain.cpp" "#include \"Outer.h\"\n#include \"outer/Outer.h\"\n")
  file(WRITE "${tree}/src/outer/Outer.h" "#pragma once\n")
  file(WRITE "${tree}/src/outer/nested/Nested.h" "#pragma once\n")
  file(WRITE "${tree}/src/other/Other.h" "#pragma once\n")
  foreach(file Climbing.cpp Nesting.cpp Plain.cpp Outer.h)
    if(NOT IS_SYMLINK "${tree}/view/outer/${file}")
      file(CREATE_LINK "${tree}/src/outer/${file}" "${tree}/view/outer/${file}" SYMBOLIC)
    endif()
  endforeach()
  # A dot in a pattern also matches itself.
  set(climbing_source Climbing.cpp)
  set(climbing_names "src/outer/Climbing.cpp: #include \"../other/Other.h\" climbs out of its folder")
  set(nesting_source Nesting.cpp)
  set(nesting_names "src/outer/Nesting.cpp: #include \"nested/Nested.h\" finds src/outer/nested/Nested.h beside the file, which outer may not include")
  set(plain_source Plain.cpp)
  foreach(case climbing nesting plain)
    file(WRITE "${tree}/${case}.sources" "${tree}/src/outer/${${case}_source}\n")
    add_test(NAME layering/check-of-${case}-includes
      COMMAND "${CMAKE_COMMAND}" -DTARGET=outer "-DVIEW=${tree}/view" "-DSOURCE_ROOT=${tree}/src"
        "-DSOURCES=${tree}/${case}.sources" -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake")
    if(DEFINED ${case}_names)
      set_tests_properties(layering/check-of-${case}-includes PROPERTIES PASS_REGULAR_EXPRESSION "${${case}_names}")
    endif()
  endforeach()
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
