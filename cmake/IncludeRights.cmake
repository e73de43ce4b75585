# What each library, module and program of ours may include from src, and
# the build's check of it (cmake/CheckIncludes.cmake). Needs no compiler and
# no outside library, so that the layering tests configure small trees of
# their own with it.
#
# A target declared with morwick_include_rights may include the paths of its
# own folder (less the parts that belong to other targets) and every path a
# target among its DEPS may; every one of its DEPS declared here must give it
# at least one of its own paths that it includes. Targets may be declared in
# any order: what each may include is settled once every one is declared, at
# the end of the top directory's configuration.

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

# morwick_include_rights(target folder [EXCLUDE part...] [DEPS target...]
#                        [SOURCES source...]): `target` owns src/<folder> less
# the excluded parts (paths relative to the folder) and may include what its
# DEPS may; DEPS that are not declared here (outside libraries, generated
# resources) give no paths and need not be included from. Its SOURCES (none
# for a target of headers alone) are checked at every build that changes
# them, before they compile.
function(morwick_include_rights target folder)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS;SOURCES" ${ARGN})
  morwick_folder_entries(own "${folder}" "${ARG_EXCLUDE}")
  morwick_declare_include_rights(${target} "${own}" "${ARG_DEPS}" ${ARG_SOURCES})
endfunction()

# morwick_include_paths(target path... SOURCES source...): `target` (a module
# or program built apart from the libraries) may include exactly the given
# paths of src, files and folders, and has no DEPS.
function(morwick_include_paths target)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  morwick_declare_include_rights(${target} "${ARG_UNPARSED_ARGUMENTS}" "" ${ARG_SOURCES})
endfunction()

function(morwick_declare_include_rights target own deps)
  get_property(declared GLOBAL PROPERTY MORWICK_RIGHTS_TARGETS)
  if(target IN_LIST declared)
    message(FATAL_ERROR "The include rights of ${target} are declared twice")
  endif()
  if(NOT declared)
    # Settled once every target of the tree is declared.
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL morwick_settle_include_rights)
  endif()
  set_property(GLOBAL APPEND PROPERTY MORWICK_RIGHTS_TARGETS ${target})
  set_property(GLOBAL PROPERTY MORWICK_OWN_${target} "${own}")
  set_property(GLOBAL PROPERTY MORWICK_DEPS_${target} "${deps}")
  if(NOT ARGN)
    return()
  endif()
  set(base "${PROJECT_BINARY_DIR}/include/${target}")
  string(REPLACE ";" "\n" listed "${ARGN}")
  # Written only when they change, so the check reruns only then.
  file(CONFIGURE OUTPUT "${base}.sources" CONTENT "${listed}\n" @ONLY)
  add_custom_command(OUTPUT "${base}.checked"
    COMMAND "${CMAKE_COMMAND}" "-DTARGET=${target}" "-DSEEN=${base}.seen" "-DDEPS=${base}.deps"
      "-DSOURCE_ROOT=${PROJECT_SOURCE_DIR}/src" "-DSOURCES=${base}.sources"
      -P "${MORWICK_CHECK_INCLUDES_SCRIPT}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${base}.checked"
    DEPENDS ${ARGN} "${base}.sources" "${base}.seen" "${base}.deps" "${MORWICK_CHECK_INCLUDES_SCRIPT}"
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  # A target of its own, which waits for nothing: the check runs at once,
  # and the target's sources wait for it alone, not for the libraries of
  # its DEPS to be built.
  add_custom_target(${target}_includes DEPENDS "${base}.checked")
  add_dependencies(${target} ${target}_includes)
  set_property(GLOBAL APPEND PROPERTY MORWICK_CHECKED_TARGETS ${target})
endfunction()
set(MORWICK_CHECK_INCLUDES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake")

# The paths `target` may include: its own and, through its DEPS, theirs.
function(morwick_seen_paths out target)
  get_property(declared GLOBAL PROPERTY MORWICK_RIGHTS_TARGETS)
  set(seen "")
  set(visited "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST visited OR NOT current IN_LIST declared)
      continue()
    endif()
    list(APPEND visited ${current})
    get_property(own GLOBAL PROPERTY MORWICK_OWN_${current})
    get_property(deps GLOBAL PROPERTY MORWICK_DEPS_${current})
    list(APPEND seen ${own})
    list(APPEND pending ${deps})
  endwhile()
  list(REMOVE_DUPLICATES seen)
  list(SORT seen)
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# Writes, for every checked target, the paths it may include (<target>.seen)
# and, for each of its DEPS declared here, the paths that DEP owns
# (<target>.deps, "DEP path" a line).
function(morwick_settle_include_rights)
  get_property(declared GLOBAL PROPERTY MORWICK_RIGHTS_TARGETS)
  get_property(checked GLOBAL PROPERTY MORWICK_CHECKED_TARGETS)
  foreach(target IN LISTS checked)
    morwick_seen_paths(seen ${target})
    string(REPLACE ";" "\n" seen_listed "${seen}")
    set(deps_listed "")
    get_property(deps GLOBAL PROPERTY MORWICK_DEPS_${target})
    foreach(dep IN LISTS deps)
      if(NOT dep IN_LIST declared)
        continue()
      endif()
      get_property(own GLOBAL PROPERTY MORWICK_OWN_${dep})
      foreach(path IN LISTS own)
        string(APPEND deps_listed "${dep} ${path}\n")
      endforeach()
    endforeach()
    set(base "${PROJECT_BINARY_DIR}/include/${target}")
    file(CONFIGURE OUTPUT "${base}.seen" CONTENT "${seen_listed}\n" @ONLY)
    file(CONFIGURE OUTPUT "${base}.deps" CONTENT "${deps_listed}" @ONLY)
  endforeach()
endfunction()
