# The model of a dump compiled to WebAssembly, for the explorer page:
# Debian's clang for wasm32-wasi, with wasi-libc and libc++ for that
# target. That target has no C++ exceptions, so nothing on the model's
# paths may throw; running out of memory there traps.
set(wasm_packages "clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32")
find_program(QUARNIX3_WASM_CXX NAMES clang++-14 clang++ NO_CMAKE_FIND_ROOT_PATH)
set(wasm_flags --target=wasm32-wasi --sysroot=/usr -std=c++20 -O2 -fno-exceptions
  -Wall -Wextra -Wpedantic)

# A toolchain that lacks a piece fails here, with the packages named, not
# halfway through the build.
set(probe ${CMAKE_BINARY_DIR}/wasm-probe)
file(MAKE_DIRECTORY ${probe})
file(WRITE ${probe}/probe.cc "#include <vector>\nextern \"C\" __attribute__((export_name(\"f\"))) int f(int n) { return static_cast<int>(std::vector<int>(n).size()); }\n")
set(probe_result 1)
if(QUARNIX3_WASM_CXX)
  execute_process(COMMAND ${QUARNIX3_WASM_CXX} ${wasm_flags} -mexec-model=reactor ${probe}/probe.cc
      -o ${probe}/probe.wasm
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_VARIABLE probe_errors)
endif()
if(NOT probe_result EQUAL 0)
  message(FATAL_ERROR "The explorer page needs the model compiled to WebAssembly, and this "
    "machine cannot: install the Debian packages ${wasm_packages} "
    "(sudo apt-get install -y ${wasm_packages}), or configure with -DQUARNIX3_EXPLORER=OFF "
    "to build without the page.\n${probe_errors}")
endif()

# The memory may grow to the 4 GiB a 32-bit address reaches, which two
# dumps of the largest length nearly fill. The system library's debugging
# information would be most of the module; the function names stay, for
# the page's words on a trap.
set(wasm_link_flags -mexec-model=reactor -Wl,--max-memory=4294967296 -Wl,--strip-debug)
set(wasm_sources ${text_sources} ${model_sources} src/explorer/model_exports.cc
  src/explorer/wayback_exports.cc src/explorer/wasm_memory.cc)
set(QUARNIX3_MODEL_WASM ${CMAKE_BINARY_DIR}/quarnix3-model.wasm)

# One object a source, each with the compiler's list of the headers it
# read, so that a change to any of them compiles it again.
set(wasm_objects)
foreach(source IN LISTS wasm_sources)
  set(object ${CMAKE_BINARY_DIR}/wasm-objects/${source}.o)
  get_filename_component(object_folder ${object} DIRECTORY)
  file(MAKE_DIRECTORY ${object_folder})
  add_custom_command(OUTPUT ${object}
    COMMAND ${QUARNIX3_WASM_CXX} ${wasm_flags} -I${layer_include}/text -I${layer_include}/model
      -MD -MF ${object}.d -c ${PROJECT_SOURCE_DIR}/${source} -o ${object}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    DEPFILE ${object}.d
    COMMENT "Compiling ${source} to WebAssembly"
    VERBATIM)
  list(APPEND wasm_objects ${object})
endforeach()
add_custom_command(OUTPUT ${QUARNIX3_MODEL_WASM}
  COMMAND ${QUARNIX3_WASM_CXX} ${wasm_flags} ${wasm_objects} ${wasm_link_flags}
    -o ${QUARNIX3_MODEL_WASM}
  DEPENDS ${wasm_objects}
  COMMENT "Linking the model for WebAssembly"
  VERBATIM)
add_custom_target(quarnix3_model_wasm ALL DEPENDS ${QUARNIX3_MODEL_WASM})
