# The build's check of includes (cmake/IncludeRights.cmake and
# cmake/CheckIncludes.cmake), run by ctest on small trees of its own as
# layering/check-of-<case>-includes.

# One library's sources checked directly: a tree whose library "outer" may
# include its own folder less "nested" (another library's) and the file
# "shared/Shared.h".
function(morwick_layering_script_tests)
  set(tree "${PROJECT_BINARY_DIR}/layering/check")
  file(MAKE_DIRECTORY "${tree}/src/outer/nested" "${tree}/src/other" "${tree}/src/shared")
  file(WRITE "${tree}/src/outer/Climbing.cpp" "#include \"../other/Other.h\"\n")
  file(WRITE "${tree}/src/outer/Beside.cpp" "#include \"nested/Nested.h\"\n#include \"outer/Outer.h\"\n")
  file(WRITE "${tree}/src/outer/Upward.cpp" "#include \"outer/Outer.h\"\n#include \"other/Other.h\"\n")
  file(WRITE "${tree}/src/outer/Angle.cpp" "#include <outer/Outer.h>\n#include <other/Other.h>\n")
  # The compiler looks beside the source only for a quoted name: an angle
  # include of a name beside it finds nothing of src.
  file(WRITE "${tree}/src/outer/Plain.cpp"
    "#include \"Outer.h\"\n#include \"outer/Outer.h\"\n#include \"shared/Shared.h\"\n#include <vector>\n"
    "#include <shared/Shared.h>\n#include <nested/Nested.h>\n#include \"moc_Plain.cpp\"\n")
  file(WRITE "${tree}/src/outer/Outer.h" "#pragma once\n")
  file(WRITE "${tree}/src/outer/nested/Nested.h" "#pragma once\n")
  file(WRITE "${tree}/src/other/Other.h" "#pragma once\n")
  file(WRITE "${tree}/src/shared/Shared.h" "#pragma once\n")
  file(WRITE "${tree}/outer.seen"
    "outer/Angle.cpp\nouter/Beside.cpp\nouter/Climbing.cpp\nouter/Outer.h\nouter/Plain.cpp\nouter/Upward.cpp\nshared/Shared.h\n")
  # A dot in a pattern also matches itself.
  set(climbing_source Climbing.cpp)
  set(climbing_names "src/outer/Climbing.cpp: #include \"../other/Other.h\" climbs out of its folder")
  set(beside_source Beside.cpp)
  set(beside_names "src/outer/Beside.cpp: #include \"nested/Nested.h\" finds src/outer/nested/Nested.h, which outer may not include")
  set(upward_source Upward.cpp)
  set(upward_names "src/outer/Upward.cpp: #include \"other/Other.h\" finds src/other/Other.h, which outer may not include")
  set(angle_source Angle.cpp)
  set(angle_names "src/outer/Angle.cpp: #include <other/Other.h> finds src/other/Other.h, which outer may not include")
  set(plain_source Plain.cpp)
  foreach(case climbing beside upward angle plain)
    file(WRITE "${tree}/${case}.sources" "${tree}/src/outer/${${case}_source}\n")
    add_test(NAME layering/check-of-${case}-includes
      COMMAND "${CMAKE_COMMAND}" -DTARGET=outer "-DSEEN=${tree}/outer.seen" "-DSOURCE_ROOT=${tree}/src"
        "-DSOURCES=${tree}/${case}.sources" -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake")
    if(DEFINED ${case}_names)
      set_tests_properties(layering/check-of-${case}-includes PROPERTIES PASS_REGULAR_EXPRESSION "${${case}_names}")
    endif()
  endforeach()
endfunction()

# Whole trees configured and built with the rights declared as the project
# declares its libraries: "first" includes "second" and, through it,
# "third"; "fourth" is included by none. `case` names the tree; `declarations` is its CMake code after the
# rights functions are loaded; `names` (optional) what the build's failure
# must say.
function(morwick_layering_tree_test case declarations)
  set(tree "${PROJECT_BINARY_DIR}/layering/${case}")
  file(MAKE_DIRECTORY "${tree}/src/first" "${tree}/src/second" "${tree}/src/third" "${tree}/src/fourth")
  file(WRITE "${tree}/src/first/First.cpp" "#include \"second/Second.h\"\n#include <third/Third.h>\n")
  file(WRITE "${tree}/src/second/Second.h" "#pragma once\n#include \"third/Third.h\"\n")
  file(WRITE "${tree}/src/third/Third.h" "#pragma once\n")
  file(WRITE "${tree}/src/fourth/Fourth.h" "#pragma once\n")
  file(WRITE "${tree}/CMakeLists.txt"
    "cmake_minimum_required(VERSION 3.25)\nproject(layering NONE)\n"
    "include(\"${PROJECT_SOURCE_DIR}/cmake/IncludeRights.cmake\")\n"
    "foreach(name first second third fourth)\n  add_custom_target(\${name} ALL)\nendforeach()\n"
    "${declarations}")
  # Each run starts from an empty build folder and shows the build's output.
  file(WRITE "${tree}/run.cmake"
    "file(REMOVE_RECURSE \"${tree}/build\")\n"
    "execute_process(COMMAND \"${CMAKE_COMMAND}\" -S \"${tree}\" -B \"${tree}/build\" -G Ninja RESULT_VARIABLE failed)\n"
    "if(failed)\n  message(FATAL_ERROR \"the tree did not configure\")\nendif()\n"
    "execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${tree}/build\" RESULT_VARIABLE failed)\n"
    "if(failed)\n  message(FATAL_ERROR \"the tree did not build\")\nendif()\n"
    "if(NOT EXISTS \"${tree}/build/include/first.checked\")\n  message(FATAL_ERROR \"the includes of first were not checked\")\nendif()\n")
  add_test(NAME layering/check-of-${case}-includes COMMAND "${CMAKE_COMMAND}" -P "${tree}/run.cmake")
  if(ARGC GREATER 2)
    set_tests_properties(layering/check-of-${case}-includes PROPERTIES PASS_REGULAR_EXPRESSION "${ARGV2}")
  endif()
endfunction()

function(morwick_layering_tests)
  morwick_layering_script_tests()
  # A library declared before the libraries of its DEPS still may include
  # what they may (first includes third's header through second).
  morwick_layering_tree_test(late-deps [=[
morwick_include_rights(first first DEPS second SOURCES "${PROJECT_SOURCE_DIR}/src/first/First.cpp")
morwick_include_rights(second second DEPS third SOURCES "${PROJECT_SOURCE_DIR}/src/second/Second.h")
morwick_include_rights(third third SOURCES "${PROJECT_SOURCE_DIR}/src/third/Third.h")
]=])
  # A library of the DEPS that is never included from is named (one that
  # is not declared here, an outside library, is left alone).
  morwick_layering_tree_test(unused-deps [=[
morwick_include_rights(fourth fourth SOURCES "${PROJECT_SOURCE_DIR}/src/fourth/Fourth.h")
morwick_include_rights(third third SOURCES "${PROJECT_SOURCE_DIR}/src/third/Third.h")
morwick_include_rights(second second DEPS third SOURCES "${PROJECT_SOURCE_DIR}/src/second/Second.h")
morwick_include_rights(first first DEPS second fourth outside_library SOURCES "${PROJECT_SOURCE_DIR}/src/first/First.cpp")
]=] "first names fourth among its DEPS but includes nothing of it")
endfunction()
