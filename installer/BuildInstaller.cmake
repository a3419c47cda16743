# Runs makensis when the installer is missing or anything it packs changed since the
# last run (a digest of the script, the programs and the program folders' files).
include(${WORK_DIR}/ProductFiles.cmake)

set(inputs)
file(GLOB scripts ${SCRIPT_DIR}/*.nsi ${SCRIPT_DIR}/*.nsh)
list(APPEND inputs ${scripts} ${WORK_DIR}/ProductFiles.nsh ${product_files} ${PLUGIN_DIR}/InstallTrust.dll)
foreach(folder IN LISTS program_folders)
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${BIN_DIR}/${folder}/*)
  list(SORT files)
  list(APPEND inputs ${files})
endforeach()
set(digest "${ARCH} ${VER} ${BLD}")
foreach(input IN LISTS inputs)
  file(SHA256 "${input}" hash)
  string(APPEND digest "\n${input} ${hash}")
endforeach()
string(SHA256 digest "${digest}")

set(stamp ${WORK_DIR}/installer.digest)
if(EXISTS ${OUTFILE} AND EXISTS ${stamp})
  file(READ ${stamp} previous)
  if(previous STREQUAL digest)
    return()
  endif()
endif()

execute_process(
  COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DARCH=${ARCH} -DFILELIST=${WORK_DIR}/ProductFiles.nsh
          -DOUTFILE=${OUTFILE} -DVER=${VER} -DBLD=${BLD} -DPLUGINDIR=${PLUGIN_DIR} ${SCRIPT_DIR}/Tapdeck.nsi
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${stamp})
  message(FATAL_ERROR "makensis failed (${result})")
endif()
file(WRITE ${stamp} "${digest}")
