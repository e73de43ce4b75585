# cmake -DFILE=core.js -P HighlighterContinuation.cmake:
# lets highlight.js's `highlight(code, options)` go on from where an earlier
# call ended. The core already colours from a given mode (it does so for
# embedded languages) but its public call never passes one; this hands it
# `options.continuation`, a mode an earlier result gave back as `_top`.
# The call is found by its exact text in the minified core: any other text
# stops the build, so a new version of the core is looked at again.
file(READ "${FILE}" content)
set(call "r.result?r.result:E(r.language,r.code,n)")
string(FIND "${content}" "${call}" first)
string(FIND "${content}" "${call}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
  message(FATAL_ERROR "${FILE}: the core's highlight call was not found exactly once")
endif()
string(REPLACE "${call}" "r.result?r.result:E(r.language,r.code,n,\"object\"==typeof t?t.continuation:void 0)"
       content "${content}")
file(WRITE "${FILE}.tmp" "${content}")
file(RENAME "${FILE}.tmp" "${FILE}")
