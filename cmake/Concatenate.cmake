# cmake -DOUT=file -DINPUTS="a|b|c" -P Concatenate.cmake: joins the inputs,
# each followed by a line break, into OUT.
string(REPLACE "|" ";" INPUTS "${INPUTS}")
file(WRITE "${OUT}.tmp" "")
foreach(f IN LISTS INPUTS)
  file(READ "${f}" content)
  file(APPEND "${OUT}.tmp" "${content}\n")
endforeach()
file(RENAME "${OUT}.tmp" "${OUT}")
