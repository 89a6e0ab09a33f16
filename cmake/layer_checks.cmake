# The layers' include roots, checked: for each layer, a header it may
# include compiles with the layer's own include directories, and one of a
# layer it must not reach fails as not found, in g++'s words ("No such
# file") or clang's ("file not found"). Each check compiles one
# line, with the include directories CMake gives the layer's library.
set(layer_checks
  # library               | may include              | may not include
  "quarnix3_text          | text/hex_text.h          | platform/system.h"
  "quarnix3_platform      | platform/system.h        | text/hex_text.h"
  "quarnix3_model         | text/hex_text.h          | platform/system.h"
  "quarnix3_model         | model/dump_walk.h        | core/owned_bytes.h"
  "quarnix3_core          | model/dump_walk.h        | cli/failure_line.h"
  "quarnix3_core          | platform/system.h        | split/console.h"
  "quarnix3_cli           | core/whole_file.h        | split/console.h"
  "quarnix3_split         | core/whole_file.h        | cli/failure_line.h"
  "quarnix3_driver        | split/console.h          | map/svg_picture.h"
  "quarnix3_map           | cli/failure_line.h       | diff/compare.h"
  "quarnix3_merge         | cli/failure_line.h       | rebuild/image_rebuild.h")
set(checks_folder ${CMAKE_BINARY_DIR}/layer-checks)
file(MAKE_DIRECTORY ${checks_folder})
set(check_number 0)
foreach(check IN LISTS layer_checks)
  string(REPLACE "|" ";" fields "${check}")
  list(TRANSFORM fields STRIP)
  list(GET fields 0 library)
  foreach(kind allowed forbidden)
    if(kind STREQUAL allowed)
      list(GET fields 1 header)
    else()
      list(GET fields 2 header)
    endif()
    math(EXPR check_number "${check_number} + 1")
    set(source ${checks_folder}/${check_number}.cc)
    file(WRITE ${source} "#include \"${header}\"\n")
    set(name "Layers.${library}.${kind}.${header}")
    add_test(NAME ${name}
      COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
        "-I$<JOIN:$<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>,;-I>" ${source}
      COMMAND_EXPAND_LISTS)
    if(kind STREQUAL forbidden)
      set_tests_properties(${name} PROPERTIES
        PASS_REGULAR_EXPRESSION "${header}: No such file;'${header}' file not found")
    endif()
  endforeach()
endforeach()
