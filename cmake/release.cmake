# What a release installs and packages: each program of
# QUARNIX3_RELEASE_PROGRAMS, stripped, with its manual page doc/<program>.1,
# the explorer page with doc/quarnix3-explorer.7, a README and the licence (for Windows as text files of their own, made by
# windows_release.cmake). `cmake --install` lays them out; `cpack -G DEB`
# packs the Linux build, `cpack -G ZIP` the Windows one.
include(GNUInstallDirs)

if(WIN32)
  # The zip is unpacked and run where it lies: everything at its top.
  set(release_program_dir .)
  set(release_doc_dir .)
else()
  set(release_program_dir ${CMAKE_INSTALL_BINDIR})
  set(release_doc_dir ${CMAKE_INSTALL_DOCDIR})
endif()
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Fails the configuration when `file`'s first line matching `regex` does not
# name the project's version, so a version bump cannot leave it behind.
function(quarnix3_require_version file regex)
  file(STRINGS ${file} line REGEX "${regex}" LIMIT_COUNT 1)
  string(FIND "${line}" " ${PROJECT_VERSION}" at)
  if(at EQUAL -1)
    string(FIND "${line}" "(${PROJECT_VERSION})" at)
  endif()
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} does not name version ${PROJECT_VERSION}: \"${line}\"")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
endfunction()

if(NOT CMAKE_STRIP)
  message(FATAL_ERROR "No strip program found; the install rules strip the programs")
endif()
if(WIN32)
  set(strip_options)
else()
  # Also the sections Debian's own packaging drops: compiler versions and
  # the bare .note (the build id in .note.gnu.build-id stays).
  set(strip_options "--remove-section=.comment --remove-section=.note")
endif()
foreach(program IN LISTS QUARNIX3_RELEASE_PROGRAMS)
  if(NOT WIN32)
    # Bound at load time, so the whole relocation table can be read-only.
    target_link_options(${program} PRIVATE -Wl,-z,now)
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${release_program_dir})
  # Every install strips, not only `cmake --install --strip`: the build keeps
  # its debugging information, the installed program needs none of it.
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" ${strip_options}
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${release_program_dir}/$<TARGET_FILE_NAME:${program}>\"
    COMMAND_ERROR_IS_FATAL ANY)")
endforeach()
if(WIN32)
  # The zip's documents and the programs' resources.
  include(${CMAKE_CURRENT_LIST_DIR}/windows_release.cmake)
else()
  install(FILES README.md DESTINATION ${release_doc_dir})
  # What the README links to, where its links lead.
  install(FILES doc/design.md doc/windows.md doc/quarnix3-map-example.png doc/quarnix3-explorer.png
          DESTINATION ${release_doc_dir}/doc)
  install(FILES bench/README.md DESTINATION ${release_doc_dir}/bench)
  # Debian's layout: gzipped manual pages and changelog, and the licence in
  # the machine-readable copyright file.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(release_gzipped)
  function(quarnix3_gzip source target)
    set(copy ${CMAKE_BINARY_DIR}/release/${target})
    add_custom_command(OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
      COMMAND ${GZIP_PROGRAM} -9nf ${copy}
      DEPENDS ${source} VERBATIM)
    set(release_gzipped ${release_gzipped} ${copy}.gz PARENT_SCOPE)
  endfunction()

  foreach(program IN LISTS QUARNIX3_RELEASE_PROGRAMS)
    set(page ${PROJECT_SOURCE_DIR}/doc/${program}.1)
    quarnix3_require_version(${page} "^\\.TH ")
    quarnix3_gzip(${page} ${program}.1)
    install(FILES ${CMAKE_BINARY_DIR}/release/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  set(changelog ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
  quarnix3_require_version(${changelog} "^${PROJECT_NAME} ")
  quarnix3_gzip(${changelog} changelog)
  install(FILES ${CMAKE_BINARY_DIR}/release/changelog.gz DESTINATION ${release_doc_dir})
  install(FILES packaging/debian/copyright DESTINATION ${release_doc_dir})
  # The explorer page, and its manual page in section 7.
  if(QUARNIX3_EXPLORER)
    install(FILES ${QUARNIX3_EXPLORER_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
    set(page ${PROJECT_SOURCE_DIR}/doc/quarnix3-explorer.7)
    quarnix3_require_version(${page} "^\\.TH ")
    quarnix3_gzip(${page} quarnix3-explorer.7)
    install(FILES ${CMAKE_BINARY_DIR}/release/quarnix3-explorer.7.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man7)
  endif()
  add_custom_target(release_documents ALL DEPENDS ${release_gzipped})
endif()

set(CPACK_PACKAGE_VENDOR "The quarnix3 developers")
set(CPACK_PACKAGE_CONTACT "The quarnix3 developers <quarnix3@quarnix3.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "split a raw phone flash file system dump into block files")
set(CPACK_PACKAGE_DESCRIPTION "\
quarnix3 splits a raw dump of the flash file system of certain old phones
(k300, k500, k700, s700 and others with the same AFM FS) into one file per
used 1 KiB block, named after its block number, plus one file per unit
header. It does not interpret the file system any further; the files are
ready for other tools or a hex editor.
.
quarnix3-map, its companion, shows what a dump holds: the state of every
block, which occurrences of a recurring block number the split keeps and
which it drops, as a text report, JSON or an SVG picture, and writes the
dropped ones to files of their own.
.
quarnix3-diff compares two dumps or split trees file by file, as the split
would leave them: which blocks a change on the phone touched, and whether a
tree is exactly its dump's.
.
quarnix3-rebuild writes a dump back from its split tree, edited or not, and
from the blocks quarnix3-map writes, checking every file against its place.
.
quarnix3-merge votes several reads of one phone's flash into one dump, block
by block and byte by byte, and names each read that was outvoted and each
byte that has no majority; quarnix3-map --manifest records the SHA-256 of a
dump and of its split's files in the form sha256sum checks.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
