# Build settings by group of targets: the product (with its stand-ins and tools) and
# the tests (test programs and the libraries built on GoogleTest).
# palmora_configure_target_groups(), called once after every module is added, finds
# the targets by walking the build's folders, so a new target or test program joins
# its group with no edit here.
#
# Precompiled headers. Under MinGW most of a compilation goes into the Windows, GDI+
# and standard headers. Two header sets are compiled once per build:
# cmake/pch/ProductHeaders.h for the product group and cmake/pch/TestHeaders.h (the
# same plus GoogleTest) for the test group. Every other C++ target reuses its group's
# set (REUSE_FROM).
#
# A reused header is valid only where the compile flags agree: every target shares the
# project's flags, and the definitions single targets add (QV_RC_BUILD,
# PSAPI_VERSION...) are not used by these headers. GCC warns (-Winvalid-pch, which
# CMake adds) when it cannot use one, and then compiles the header itself: slower,
# never different.
#
# The test group's own code is compiled with less optimisation (and line-table debug
# information in the RelWithDebInfo build): half the compile time of -O2 -g, and less
# than -O3's in the shipped Release build, while the product code the tests run keeps
# the build type's flags, so that the tests run what the installer packs.
set(PALMORA_TEST_GROUP_OPTIONS "$<$<AND:$<CONFIG:RelWithDebInfo,Release>,$<COMPILE_LANGUAGE:CXX>>:-O1>"
                               "$<$<AND:$<CONFIG:RelWithDebInfo>,$<COMPILE_LANGUAGE:CXX>>:-g1>")

set(PALMORA_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# The build's own targets in `dir` and below.
function(palmora_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    palmora_collect_targets(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# TRUE when the target compiles C++ sources of this project.
function(palmora_compiles_cxx target out)
  set(${out} FALSE PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  string(FIND "${source_dir}/" "${PROJECT_SOURCE_DIR}/" at)
  if(NOT at EQUAL 0)
    return()  # GoogleTest's own libraries
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(cpp|cc|cxx)$")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# TRUE when the target is built on GoogleTest.
function(palmora_uses_gtest target out)
  get_target_property(libs ${target} LINK_LIBRARIES)
  set(${out} FALSE PARENT_SCOPE)
  foreach(lib IN LISTS libs)
    if(lib MATCHES "^(GTest::gtest|GTest::gtest_main|gtest|gtest_main)$")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# A target whose only job is to compile one header set for the others.
function(palmora_add_pch_donor name header)
  add_library(${name} STATIC ${PALMORA_PCH_DIR}/Donor.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/classlib/include ${PALMORA_PCH_DIR})
  target_precompile_headers(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${PALMORA_PCH_DIR}/${header}>)
endfunction()

function(palmora_configure_target_groups)
  palmora_add_pch_donor(palmora_pch ProductHeaders.h)
  if(PALMORA_TESTS)
    palmora_add_pch_donor(palmora_test_pch TestHeaders.h)
    target_link_libraries(palmora_test_pch PRIVATE GTest::gtest)
    target_compile_options(palmora_test_pch PRIVATE ${PALMORA_TEST_GROUP_OPTIONS})
  endif()

  palmora_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    if(target MATCHES "^palmora_(test_)?pch$")
      continue()
    endif()
    palmora_compiles_cxx(${target} cxx)
    if(NOT cxx)
      continue()
    endif()
    palmora_uses_gtest(${target} tests)
    if(tests AND PALMORA_TESTS)
      set(donor palmora_test_pch)
      target_compile_options(${target} PRIVATE ${PALMORA_TEST_GROUP_OPTIONS})
    else()
      set(donor palmora_pch)
    endif()
    # Where GCC cannot use the compiled set it reads the headers themselves, which
    # include the class library's by their library path.
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/classlib/include)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endforeach()
endfunction()
