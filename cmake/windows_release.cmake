# The Windows side of a release, included by release.cmake in the Windows
# build. Every program of QUARNIX3_RELEASE_PROGRAMS gets two resources,
# compiled by windres: its version information (the version of project(),
# the product name, and as the file's description the summary of its manual
# page doc/<program>.1) and the application manifest
# packaging/windows/quarnix3.manifest (runs as the user who starts it, names
# the Windows versions it was made for, and is long-path aware). The zip gets
# documents a Windows user opens, with CR LF line ends: its own README.md
# (packaging/windows/README.md.in, listing the programs), LICENSE.txt, and
# each program's manual page as plain text, <program>.txt; and the explorer
# page with its manual page as quarnix3-explorer.txt.
enable_language(RC)

set(windows_release_dir ${CMAKE_BINARY_DIR}/release-windows)
file(MAKE_DIRECTORY ${windows_release_dir})
set(windows_sources ${PROJECT_SOURCE_DIR}/packaging/windows)
set(windows_text_script ${CMAKE_CURRENT_LIST_DIR}/windows_text.cmake)
find_program(QUARNIX3_MAN man)
find_program(QUARNIX3_COL col)
if(NOT QUARNIX3_MAN OR NOT QUARNIX3_COL)
  message(FATAL_ERROR "The Windows build renders the manual pages as text with man and col: install man-db")
endif()

# The summary of manual page `page`: its NAME line after "\-" ("split a raw
# phone flash file system dump ...").
function(quarnix3_page_summary page out)
  file(STRINGS ${page} lines)
  list(FIND lines ".SH NAME" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${page} has no NAME section")
  endif()
  math(EXPR at "${at} + 1")
  list(GET lines ${at} line)
  if(NOT line MATCHES "^[^ ]+ \\\\- (.+)$")
    message(FATAL_ERROR "${page}: the line after .SH NAME is not \"program \\- summary\": \"${line}\"")
  endif()
  string(REPLACE "\\-" "-" summary "${CMAKE_MATCH_1}")
  set(${out} "${summary}" PARENT_SCOPE)
endfunction()

# Writes `target` in the build's release-windows folder from `source` with
# windows_text.cmake in `mode`, and adds it to the zip.
set(windows_documents)
function(quarnix3_windows_text mode source target)
  set(output ${windows_release_dir}/${target})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DMODE=${mode} -DMAN=${QUARNIX3_MAN} -DCOL=${QUARNIX3_COL}
      -DSOURCE=${source} -DTARGET=${output} -P ${windows_text_script}
    DEPENDS ${source} ${windows_text_script} VERBATIM)
  install(FILES ${output} DESTINATION .)
  set(windows_documents ${windows_documents} ${output} PARENT_SCOPE)
endfunction()

# Version 3.1.0 as the resource's four numbers, 3,1,0,0.
set(version_numbers)
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    list(APPEND version_numbers 0)
  else()
    list(APPEND version_numbers ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN version_numbers "," version_commas)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE rc_copyright REGEX "^Copyright " LIMIT_COUNT 1)
string(REPLACE "\"" "\"\"" rc_copyright "${rc_copyright}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
set(rc_manifest ${windows_sources}/quarnix3.manifest)
# The zip's one folder, as CPack names it in the 64-bit Windows build.
set(zip_folder ${PROJECT_NAME}-${PROJECT_VERSION}-win64)

set(zip_programs "")
foreach(program IN LISTS QUARNIX3_RELEASE_PROGRAMS)
  set(page ${PROJECT_SOURCE_DIR}/doc/${program}.1)
  quarnix3_page_summary(${page} summary)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  # The description with a capital, as Windows shows it.
  string(SUBSTRING "${summary}" 0 1 first)
  string(TOUPPER "${first}" first)
  string(SUBSTRING "${summary}" 1 -1 rest)
  string(REPLACE "\"" "\"\"" rc_description "${first}${rest}")
  set(rc_file ${windows_release_dir}/${program}.rc)
  configure_file(${windows_sources}/program.rc.in ${rc_file} @ONLY)
  target_sources(${program} PRIVATE ${rc_file})
  set_property(SOURCE ${rc_file} APPEND PROPERTY OBJECT_DEPENDS ${rc_manifest})
  quarnix3_windows_text(manual ${page} ${program}.txt)
  string(APPEND zip_programs "- `${program}.exe`, manual page `${program}.txt`: ${summary}.\n")
endforeach()

# The explorer page beside the programs, with its manual page as text.
set(zip_page "")
if(QUARNIX3_EXPLORER)
  install(FILES ${QUARNIX3_EXPLORER_PAGE} DESTINATION .)
  set(page ${PROJECT_SOURCE_DIR}/doc/quarnix3-explorer.7)
  quarnix3_page_summary(${page} summary)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  quarnix3_windows_text(manual ${page} quarnix3-explorer.txt)
  set(zip_page "- `quarnix3-explorer.html`, manual page `quarnix3-explorer.txt`: ${summary}.\n")
endif()

configure_file(${windows_sources}/README.md.in ${windows_release_dir}/lf/README.md @ONLY)
quarnix3_windows_text(text ${windows_release_dir}/lf/README.md README.md)
quarnix3_windows_text(text ${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
add_custom_target(windows_documents ALL DEPENDS ${windows_documents})
