# palmora_add_language_files(<target> PREFIX <file prefix> SOURCES <CODE>.txt ...)
# Builds one language file "Lang/<prefix><CODE>.dat" beside the programs from each
# readable text source (tools/langfile.py), as part of every build.
function(palmora_add_language_files target)
  cmake_parse_arguments(L "" "PREFIX" "SOURCES" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(outputs)
  foreach(source IN LISTS L_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE)
    get_filename_component(code "${source}" NAME_WE)
    set(output "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Lang/${L_PREFIX}${code}.dat")
    add_custom_command(OUTPUT "${output}"
      COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tools/langfile.py" "${source}" "${output}"
      DEPENDS "${source}" "${CMAKE_SOURCE_DIR}/tools/langfile.py"
      COMMENT "Language file ${L_PREFIX}${code}.dat"
      VERBATIM)
    list(APPEND outputs "${output}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
  # The installer packs the Lang folder after these are made.
  set_property(GLOBAL APPEND PROPERTY PALMORA_PROGRAM_FOLDER_CONTENT ${target})
endfunction()
