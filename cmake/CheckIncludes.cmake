# Run by the build (see morwick_check_includes): fails, naming each file and
# include, when a source of TARGET names a folder by ".." in an include, or
# includes a file beside it (the compiler looks in the including file's own
# folder before the include path) that TARGET's include view does not hold.
#   -DTARGET=name -DVIEW=<include view> -DSOURCE_ROOT=<src> -DSOURCES=<file listing the sources>

file(STRINGS "${SOURCES}" files)
set(problems "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  get_filename_component(folder "${file}" DIRECTORY)
  file(RELATIVE_PATH shown "${SOURCE_ROOT}/.." "${file}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")
      continue()
    endif()
    set(quoted "${CMAKE_MATCH_1}")
    set(included "${CMAKE_MATCH_2}")
    if(included MATCHES "(^|/)\\.\\.(/|$)")
      list(APPEND problems "${shown}: ${line} climbs out of its folder with \"..\" (name the file from src, as \"core/Name.h\")")
    elseif(quoted STREQUAL "\"" AND EXISTS "${folder}/${included}" AND NOT IS_DIRECTORY "${folder}/${included}")
      file(RELATIVE_PATH beside "${SOURCE_ROOT}" "${folder}/${included}")
      if(NOT EXISTS "${VIEW}/${beside}")
        list(APPEND problems "${shown}: ${line} finds src/${beside} beside the file, which ${TARGET} may not include")
      endif()
    endif()
  endforeach()
endforeach()
if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "Includes that reach past the folders ${TARGET} may see:\n  ${listed}\n")
endif()
