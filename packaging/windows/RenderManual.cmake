# Renders a manual page as the plain text copy that the Windows installer
# ships: ASCII only (any viewer and the console's code page show it), no
# overstriking, no hyphenated words, lines ended by CR LF.
#
#   cmake -DGROFF=<groff> -DPAGE=<page.1> -DOUTPUT=<page.txt> -P RenderManual.cmake
foreach(var GROFF PAGE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RenderManual.cmake needs -D${var}=...")
  endif()
endforeach()
execute_process(
  COMMAND ${GROFF} -ww -man -Tascii -rHY=0 -P-c -P-b -P-o -P-u ${PAGE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE warnings
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE} does not render cleanly (status ${status}): ${warnings}")
endif()
if(NOT text MATCHES "^[\n -~]+$")
  message(FATAL_ERROR "${PAGE} renders to more than printable ASCII")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
