# cmake -DIN=module.js -DOUT=script.js -DNAME=global -P ScriptFromModule.cmake:
# turns a module whose only export is its default one
# ("export{x as default};" at its end) into a plain script that leaves that
# value in the global variable NAME. Nothing else of the module changes;
# a module of any other shape stops the build.
file(READ "${IN}" content)
string(REGEX MATCHALL "export[ \t\r\n]*{" exports "${content}")
list(LENGTH exports count)
string(REGEX MATCH "export[ \t\r\n]*{[ \t\r\n]*([A-Za-z_$][A-Za-z0-9_$]*)[ \t\r\n]+as[ \t\r\n]+default[ \t\r\n]*}[ \t\r\n]*;?[ \t\r\n]*$"
       ending "${content}")
if(NOT count EQUAL 1 OR NOT ending)
  message(FATAL_ERROR "${IN}: expected one default export at its end")
endif()
string(LENGTH "${content}" total)
string(LENGTH "${ending}" tail)
math(EXPR keep "${total} - ${tail}")
string(SUBSTRING "${content}" 0 ${keep} body)
file(WRITE "${OUT}.tmp" "${body}var ${NAME}=${CMAKE_MATCH_1};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
