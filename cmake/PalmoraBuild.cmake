# Settings every module of the product shares, and helpers for targets and tests.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 99)

# Unicode Win32, Windows 7 headers (the product still runs on XP: newer calls are bound by name).
add_compile_definitions(UNICODE _UNICODE WINVER=0x0601 _WIN32_WINNT=0x0601 NOMINMAX)
# Two Win32 idioms stay quiet: structures started with only their size member
# ({sizeof(x)}), and entry points bound by name (GetProcAddress casts).
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Wall> $<$<COMPILE_LANGUAGE:C,CXX>:-Wextra>
                    $<$<COMPILE_LANGUAGE:C,CXX>:-Wno-missing-field-initializers>
                    $<$<COMPILE_LANGUAGE:C,CXX>:-Wno-cast-function-type>)
# No MinGW runtime DLL next to our binaries: the C++ runtime and winpthread are linked in.
add_link_options(-static)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PALMORA_ARCH x86_64)
else()
  set(PALMORA_ARCH i686)
endif()

# The shipped 32-bit build's floating point: the x87 unit, for processors of the i686
# family with generic tuning (GCC's own defaults here, written out so that no
# toolchain's other default changes what ships). The product runs on Windows XP, Vista and 7, and XP runs on processors
# without SSE2 (Pentium III, Athlon XP): code built for SSE2 arithmetic would stop
# there with an illegal instruction at its first double. The x87 registers are wider
# than a double, so a result kept in a register can round otherwise than the same
# result stored (and the threads of one process may even run at different precisions:
# Windows starts a thread at double precision, the C runtime's start-up sets extended
# precision on the main thread). So no result the program keeps or shows depends on
# that: pixels and steps are computed in integers, and computed values are rounded to
# a double before they are rounded to a whole number or compared at a boundary
# (classlib/Rounding.h). The x87 preset builds the pure-arithmetic tests with the same
# arithmetic on x86_64, for machines that cannot run 32-bit code.
if(PALMORA_ARCH STREQUAL "i686")
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-march=i686;-mtune=generic;-mfpmath=387>")
endif()

# The shipped 32-bit binaries run on Windows XP, whose kernel32 has no
# GetTickCount64; the static thread library imports it. Every 32-bit binary links
# our own import slot for it first (classlib/xpcompat), so none imports it.
if(PALMORA_ARCH STREQUAL "i686")
  add_library(palmora_xpcompat STATIC ${CMAKE_CURRENT_LIST_DIR}/../classlib/xpcompat/TickCount64Import.cpp)
  add_link_options("LINKER:-u,__imp__GetTickCount64@0")
  link_libraries(palmora_xpcompat)
endif()

# All binaries land in one folder, as they are installed side by side.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
# Windows names: QV_RC.dll, not libQV_RC.dll.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")

# zlib for MinGW (libz-mingw-w64-dev) and minizip's unzip interface, built from
# Debian's zlib source package that tools/setup.sh fetches.
# zlib is linked into the programs (Windows has no zlib1.dll of its own; Wine has one,
# which would hide a program that needs it).
find_package(ZLIB REQUIRED)
find_library(PALMORA_ZLIB_STATIC NAMES libz.a REQUIRED)
set(MINIZIP_DIR "${PALMORA_DEPS_DIR}/zlib-src/contrib/minizip")
if(EXISTS "${MINIZIP_DIR}/unzip.c")
  add_library(minizip STATIC ${MINIZIP_DIR}/unzip.c ${MINIZIP_DIR}/ioapi.c ${MINIZIP_DIR}/iowin32.c)
  target_include_directories(minizip SYSTEM PUBLIC ${MINIZIP_DIR} ${ZLIB_INCLUDE_DIRS})
  target_link_libraries(minizip PUBLIC ${PALMORA_ZLIB_STATIC})
  target_compile_options(minizip PRIVATE -w)
else()
  message(WARNING "minizip sources not found in ${MINIZIP_DIR}: run tools/setup.sh")
endif()

if(PALMORA_TESTS)
  enable_testing()
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tools/wine-test.sh")
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
endif()

# The simulated devices' drivers and their installer (simdevices.exe) are x86_64
# programs: 64-bit Windows runs 64-bit drivers beside 32-bit programs, and only a
# 64-bit program may install them there. The x86_64 build makes them; every test
# prefix of the i686 build gets them from the x86_64 build's folder.
if(PALMORA_ARCH STREQUAL "x86_64")
  set(PALMORA_DRIVERS_BIN ${CMAKE_BINARY_DIR}/bin)
else()
  set(PALMORA_DRIVERS_BIN ${CMAKE_SOURCE_DIR}/build/win64/bin CACHE PATH
      "The x86_64 build's bin folder, whose simulated devices' drivers and simdevices.exe the tests install")
endif()

# Tests that install the product or run the manager as its own process run in a Wine
# prefix of their own (tools/test-prefix.sh prepares it once per test run), a Windows 7
# one: the display control variant of Windows 7 to 8.1 is what the product meets there.
if(PALMORA_TESTS)
  set(PALMORA_PRODUCT_TEST_PREFIX ${CMAKE_BINARY_DIR}/product-test-prefix)
  add_test(NAME product_test_prefix
           COMMAND ${CMAKE_SOURCE_DIR}/tools/test-prefix.sh ${PALMORA_PRODUCT_TEST_PREFIX} ${PALMORA_DRIVERS_BIN}
                   win7)
  set_tests_properties(product_test_prefix PROPERTIES FIXTURES_SETUP product_test_prefix
                       RESOURCE_LOCK product_test_prefix TIMEOUT 300 COST 10000)
endif()

# The updaters' end-to-end tests' state: their Wine prefix ("wineprefix") and X display,
# kept among the test machines' so that display numbers are chosen apart and a run
# cut short stops it too (updater/endtoend).
set(PALMORA_E2E_STATE ${CMAKE_BINARY_DIR}/machines/updater-e2e)

# palmora_test_machine(<machine> <variable>)
# Tests that must not meet other tests (they read the whole screen, or start the
# programs, whose broadcasts and single-instance names other tests' windows would
# answer) run one at a time on a test machine of their own (tools/test-machine.sh:
# an X display, a Wine prefix with the simulated devices, a Wine server), beside the
# other tests rather than alone. Sets <variable> to the CTest properties that put a
# test there; the machine is started before its first test and stopped after its last.
function(palmora_test_machine machine variable)
  set(state ${CMAKE_BINARY_DIR}/machines/${machine})
  get_property(known GLOBAL PROPERTY PALMORA_TEST_MACHINES)
  if(NOT machine IN_LIST known)
    set_property(GLOBAL APPEND PROPERTY PALMORA_TEST_MACHINES ${machine})
    add_test(NAME machine_${machine}
             COMMAND ${CMAKE_SOURCE_DIR}/tools/test-machine.sh start ${state} ${PALMORA_DRIVERS_BIN})
    add_test(NAME machine_${machine}_stop COMMAND ${CMAKE_SOURCE_DIR}/tools/test-machine.sh stop ${state})
    # Machines pick their display numbers one at a time; they start first, as their
    # tests are long.
    set_tests_properties(machine_${machine} PROPERTIES FIXTURES_SETUP machine_${machine}
                         RESOURCE_LOCK test_machine_displays TIMEOUT 300 COST 10000)
    set_tests_properties(machine_${machine}_stop PROPERTIES FIXTURES_CLEANUP machine_${machine})
  endif()
  set(${variable} ENVIRONMENT PALMORA_STATE=${state} FIXTURES_REQUIRED machine_${machine}
      RESOURCE_LOCK machine_${machine} PARENT_SCOPE)
endfunction()

# palmora_add_gtest(<name> SOURCES ... [LIBS ...] [RESOURCE_LOCK <name>] [TIMEOUT <s>] [PRODUCT_PREFIX]
#                   [MACHINE <machine>] [BOTH_BUILDS] [ARITHMETIC]
#                   [PROPERTIES <CTest test property> <value> ...])
# A GoogleTest program run under Wine; every case becomes a CTest test.
# RESOURCE_LOCK serialises tests that share machine-wide state (simulated devices).
# PRODUCT_PREFIX runs the cases one at a time in the product tests' own Wine prefix.
# MACHINE runs the cases one at a time on a test machine of their own
# (palmora_test_machine), in place of RESOURCE_LOCK.
# BOTH_BUILDS: the program tests what the programs store or hand to other processes.
# Where the tests run on the shipped i686 build, these run on the x86_64 build too
# (target both_builds_tests, label both_builds), so that both builds are shown to agree.
# ARITHMETIC: the program tests pure arithmetic (no window, device or file) of small
# libraries; the x87 preset builds these programs (target arithmetic_tests) with the
# shipped build's x87 arithmetic and runs them (label arithmetic). Both builds must
# compute the same: they are part of both_builds_tests too.
# PROPERTIES gives every case further properties (fixtures, environment).
function(palmora_add_gtest name)
  if(NOT PALMORA_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "PRODUCT_PREFIX;BOTH_BUILDS;ARITHMETIC" "RESOURCE_LOCK;TIMEOUT;MACHINE"
                        "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_MACHINE)
    palmora_test_machine(${T_MACHINE} machine_props)
    list(APPEND props ${machine_props})
  elseif(T_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  if(T_PRODUCT_PREFIX)
    list(APPEND props ENVIRONMENT PALMORA_WINEPREFIX=${PALMORA_PRODUCT_TEST_PREFIX}
         FIXTURES_REQUIRED product_test_prefix RESOURCE_LOCK product_test_prefix)
  endif()
  # Tests that run one at a time behind a lock start before the others whenever their
  # lock is free, so that the locked chains do not end the run alone.
  if(T_MACHINE OR T_RESOURCE_LOCK OR T_PRODUCT_PREFIX)
    list(APPEND props COST 100)
  endif()
  if(T_ARITHMETIC)
    list(APPEND props LABELS arithmetic)
    set_property(GLOBAL APPEND PROPERTY PALMORA_ARITHMETIC_TESTS ${name})
  elseif(T_BOTH_BUILDS)
    list(APPEND props LABELS both_builds)
  endif()
  if(T_ARITHMETIC OR T_BOTH_BUILDS)
    set_property(GLOBAL APPEND PROPERTY PALMORA_BOTH_BUILDS_TESTS ${name})
  endif()
  if(T_PROPERTIES)
    list(APPEND props ${T_PROPERTIES})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES ${props})
endfunction()

# The targets that build the ARITHMETIC and the BOTH_BUILDS test programs, once every
# module is added.
function(palmora_add_test_group_targets)
  get_property(programs GLOBAL PROPERTY PALMORA_ARITHMETIC_TESTS)
  if(programs)
    add_custom_target(arithmetic_tests DEPENDS ${programs})
  endif()
  get_property(programs GLOBAL PROPERTY PALMORA_BOTH_BUILDS_TESTS)
  if(programs)
    add_custom_target(both_builds_tests DEPENDS ${programs})
  endif()
endfunction()

# palmora_add_drawn_resources(<name> SCRIPT <script.py> RC <file.rc>)
# The compiled resource script <file.rc>, whose pictures and icons <script.py> draws at
# build time into <binary dir>/skin (it gets that folder as its argument). The pictures
# are the files the script names (PNG and ICON lines), so that a changed picture
# compiles the resources again. Programs and tests link <name> to get the resources;
# no picture is kept in the sources.
function(palmora_add_drawn_resources name)
  cmake_parse_arguments(R "" "SCRIPT;RC" "" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(skin_dir ${CMAKE_CURRENT_BINARY_DIR}/skin)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${R_RC})
  file(STRINGS ${R_RC} picture_lines REGEX "^[A-Z_0-9]+[ \t]+(PNG|ICON)[ \t]+\"")
  set(pictures "")
  foreach(line IN LISTS picture_lines)
    string(REGEX REPLACE "^.*\"([^\"]+)\".*$" "${skin_dir}/\\1" path "${line}")
    list(APPEND pictures ${path})
  endforeach()
  if(NOT pictures)
    message(FATAL_ERROR "${R_RC} names no PNG or ICON for ${R_SCRIPT} to draw")
  endif()
  add_custom_command(OUTPUT ${pictures}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/${R_SCRIPT} ${skin_dir}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${R_SCRIPT}
    COMMENT "${name}: drawing the pictures"
    VERBATIM)
  add_library(${name} OBJECT ${R_RC})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} PRIVATE ${skin_dir})
  set_source_files_properties(${R_RC} PROPERTIES OBJECT_DEPENDS "${pictures}")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/LanguageFiles.cmake)

# Adds every sub-folder of the current folder that has a build description, so a
# new part needs no edit of its parent's file.
function(palmora_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS children)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# palmora_program_manifest(<program target> <manifest file>)
# Builds the application manifest into the program as Windows looks for it (resource
# type 24, id 1): the Windows versions it supports, its execution level, its DPI
# awareness and the common controls it uses. tools/check-manifests.py checks them in
# the built programs.
function(palmora_program_manifest target manifest)
  get_filename_component(manifest ${manifest} ABSOLUTE)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest.rc)
  file(CONFIGURE OUTPUT ${rc} CONTENT "1 24 \"${manifest}\"\n")
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${manifest})
endfunction()
