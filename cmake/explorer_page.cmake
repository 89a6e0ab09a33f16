# The explorer page, quarnix3-explorer.html: one file that opens from disk
# with nothing beside it. Its ES modules are bundled by esbuild (Debian's
# package esbuild) into one script, which carries the model's .wasm as
# base64, since a page opened from disk cannot fetch a file beside it; the
# script and the style go inline into the page, and its Content-Security-
# Policy allows those two by their hashes.
find_program(QUARNIX3_ESBUILD NAMES esbuild NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUARNIX3_ESBUILD)
  message(FATAL_ERROR "The explorer page is bundled by esbuild: install the Debian package esbuild "
    "(sudo apt-get install -y esbuild), or configure with -DQUARNIX3_EXPLORER=OFF to build without "
    "the page.")
endif()

set(page_folder ${PROJECT_SOURCE_DIR}/src/explorer/page)
file(GLOB page_modules CONFIGURE_DEPENDS ${page_folder}/*.js)
set(page_script ${CMAKE_BINARY_DIR}/explorer/page.js)
add_custom_command(OUTPUT ${page_script}
  COMMAND ${QUARNIX3_ESBUILD} ${page_folder}/main.js --bundle --format=iife --target=es2020
    --charset=utf8 --loader:.wasm=binary --alias:quarnix3-model.wasm=${QUARNIX3_MODEL_WASM}
    --log-level=warning --outfile=${page_script}
  DEPENDS ${page_modules} ${QUARNIX3_MODEL_WASM}
  COMMENT "Bundling the explorer page's script"
  VERBATIM)

set(QUARNIX3_EXPLORER_PAGE ${CMAKE_BINARY_DIR}/quarnix3-explorer.html)
set(assemble ${PROJECT_SOURCE_DIR}/cmake/explorer_assemble.cmake)
add_custom_command(OUTPUT ${QUARNIX3_EXPLORER_PAGE}
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${page_folder}/page.html -DSTYLE=${page_folder}/page.css
    -DSCRIPT=${page_script} -DVERSION=${PROJECT_VERSION} -DOUTPUT=${QUARNIX3_EXPLORER_PAGE}
    -P ${assemble}
  DEPENDS ${page_folder}/page.html ${page_folder}/page.css ${page_script} ${assemble}
  COMMENT "Assembling quarnix3-explorer.html"
  VERBATIM)
add_custom_target(quarnix3_explorer_page ALL DEPENDS ${QUARNIX3_EXPLORER_PAGE})
