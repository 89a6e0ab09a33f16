# Writes OUTPUT, the explorer page: TEMPLATE with the style STYLE, the
# script SCRIPT and the version VERSION put in, and the hashes of the
# script and the style, as the page's Content-Security-Policy names them.
#
#   cmake -DTEMPLATE=page.html -DSTYLE=page.css -DSCRIPT=page.js -DVERSION=3.0.0 -DOUTPUT=x.html -P explorer_assemble.cmake

cmake_minimum_required(VERSION 3.20)

# "sha256-" and the base64 of the SHA-256 of `text`, as a policy names an
# inline element it allows.
function(policy_hash text out)
  string(SHA256 digest "${text}")
  string(TOUPPER "${digest}" digest)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${digest}"
    COMMAND basenc --base16 -d COMMAND base64 -w0
    OUTPUT_VARIABLE encoded COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "sha256-${encoded}" PARENT_SCOPE)
endfunction()

file(READ ${TEMPLATE} page)
file(READ ${STYLE} style)
file(READ ${SCRIPT} script)
# Text that would end the element early.
string(TOLOWER "${script}" lower)
string(FIND "${lower}" "</script" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds \"</script\", which would end the page's script early")
endif()
policy_hash("${script}" script_hash)
policy_hash("${style}" style_hash)
foreach(placeholder SCRIPT_HASH STYLE_HASH VERSION)
  string(FIND "${page}" "@${placeholder}@" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no @${placeholder}@")
  endif()
endforeach()
string(REPLACE "@SCRIPT_HASH@" "${script_hash}" page "${page}")
string(REPLACE "@STYLE_HASH@" "${style_hash}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
# The style and the script go in last, so that nothing in them is taken
# for a placeholder.
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
