# The explorer page's tests: tests/explorer_page_test.cc and
# tests/explorer_wayback_test.cc drive the built
# page in the machine's Chromium through tests/explorer/page_driver.mjs,
# which runs under node on puppeteer-core. That package and what it needs
# come from the npm registry at the versions tests/explorer/package-lock.json
# pins, installed by `npm ci` into the build tree, with no install scripts,
# and used by the tests alone.
find_program(QUARNIX3_NPM NAMES npm)
if(NOT QUARNIX3_NPM)
  message(FATAL_ERROR "The explorer page's tests install their browser driver with npm: install "
    "the Debian package npm, or configure with -DQUARNIX3_EXPLORER=OFF")
endif()
set(driver_source ${PROJECT_SOURCE_DIR}/tests/explorer)
set(driver_folder ${CMAKE_BINARY_DIR}/page-driver)
set(driver_installed ${driver_folder}/node_modules/.package-lock.json)
file(MAKE_DIRECTORY ${driver_folder})
add_custom_command(OUTPUT ${driver_installed}
  COMMAND ${CMAKE_COMMAND} -E copy ${driver_source}/package.json ${driver_source}/package-lock.json ${driver_folder}
  COMMAND ${QUARNIX3_NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${driver_folder}
  DEPENDS ${driver_source}/package.json ${driver_source}/package-lock.json
  COMMENT "Installing the page's test driver (npm ci)"
  VERBATIM)
# The driver runs from beside its packages, where node finds them.
set(QUARNIX3_PAGE_DRIVER ${driver_folder}/page_driver.mjs)
add_custom_command(OUTPUT ${QUARNIX3_PAGE_DRIVER}
  COMMAND ${CMAKE_COMMAND} -E copy ${driver_source}/page_driver.mjs ${QUARNIX3_PAGE_DRIVER}
  DEPENDS ${driver_source}/page_driver.mjs ${driver_installed}
  VERBATIM)
add_custom_target(quarnix3_page_driver ALL DEPENDS ${QUARNIX3_PAGE_DRIVER})

target_sources(quarnix3_tests PRIVATE tests/explorer_page_test.cc tests/explorer_wayback_test.cc)
target_compile_definitions(quarnix3_tests PRIVATE QUARNIX3_NODE="${QUARNIX3_NODE}"
  QUARNIX3_PAGE_DRIVER="${QUARNIX3_PAGE_DRIVER}" QUARNIX3_EXPLORER_PAGE="${QUARNIX3_EXPLORER_PAGE}")
add_dependencies(quarnix3_tests quarnix3_page_driver quarnix3_explorer_page)
