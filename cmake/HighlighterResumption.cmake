# cmake -DFILE=core.js -DREPLACEMENT=resumable-highlight.js [-DADDED=more.js] -P HighlighterResumption.cmake:
# lets highlight.js colour a text in stretches, each going on exactly where
# the one before it stopped. The core's private `_highlight` is replaced by
# REPLACEMENT, a copy of it that can stop part-way and go on later from the
# complete state it stopped in, and that adds `hljs.highlightResumable`;
# ADDED (a list of files) follows it, with the core's functions in reach.
# The function is found by its exact text: any other text (a new version of
# the core) stops the build, so that the copy is looked at again.
file(READ "${FILE}" content)
file(READ "${REPLACEMENT}" replacement)
foreach(added IN LISTS ADDED)
  file(READ "${added}" more)
  string(APPEND replacement "${more}")
endforeach()
set(first "  function _highlight(languageName, codeToHighlight, ignoreIllegals, continuation) {")
set(next "  /**\n   * returns a valid highlight result, without actually doing any actual work,")
set(expected "20c61e1820bdbeb7927853bd0cd50e55")
string(FIND "${content}" "${first}" begin)
string(FIND "${content}" "${first}" begin_last REVERSE)
string(FIND "${content}" "${next}" end)
if(begin EQUAL -1 OR NOT begin EQUAL begin_last OR end LESS begin)
  message(FATAL_ERROR "${FILE}: the core's highlight function was not found exactly once")
endif()
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${content}" ${begin} ${length} original)
string(MD5 digest "${original}")
if(NOT digest STREQUAL expected)
  message(FATAL_ERROR "${FILE}: the core's highlight function is not the one the copy was made from (${digest})")
endif()
string(SUBSTRING "${content}" 0 ${begin} head)
string(SUBSTRING "${content}" ${end} -1 tail)
file(WRITE "${FILE}.tmp" "${head}${replacement}\n${tail}")
file(RENAME "${FILE}.tmp" "${FILE}")
