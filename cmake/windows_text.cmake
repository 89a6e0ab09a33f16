# Writes TARGET, a text file with CR LF line ends for the Windows zip, from
# SOURCE: a manual page rendered as plain text (MODE=manual, by the programs
# MAN and COL) or a text file as it is (MODE=text).
#
#   cmake -DMODE=manual -DMAN=man -DCOL=col -DSOURCE=doc/x.1 -DTARGET=x.txt -P windows_text.cmake
#   cmake -DMODE=text -DSOURCE=LICENSE -DTARGET=LICENSE.txt -P windows_text.cmake
if(MODE STREQUAL "manual")
  # The same text on every build machine: 80 columns of ASCII, none of the
  # user's settings, no highlighting (col -b) and no tabs (col -x).
  set(ENV{LC_ALL} C)
  set(ENV{MANWIDTH} 80)
  foreach(variable MANOPT MANROFFOPT MANROFFSEQ MAN_KEEP_FORMATTING GROFF_SGR GROFF_NO_SGR)
    unset(ENV{${variable}})
  endforeach()
  execute_process(COMMAND ${MAN} -l ${SOURCE} COMMAND ${COL} -bx
    OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
elseif(MODE STREQUAL "text")
  file(READ ${SOURCE} text)
else()
  message(FATAL_ERROR "windows_text.cmake: MODE must be manual or text, not \"${MODE}\"")
endif()
if(text STREQUAL "")
  message(FATAL_ERROR "windows_text.cmake: nothing to write from ${SOURCE}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TARGET} "${text}")
