# The functions by which the areas declare their tests, once for both builds (tests/) and for
# the build machine's tools (tools/).

# Every test has a time-out, so that a hang fails the run instead of stalling it.
set(QUOR_TEST_TIMEOUT 120)
set(QUOR_WITH_XVFB ${CMAKE_CURRENT_LIST_DIR}/support/with_xvfb)
# Wine's surroundings for every Windows program of the tests.
set(QUOR_WINE_ENVIRONMENT "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")

# quor_add_wine_prefix(USE ARCH)
# A Wine prefix of this build folder for the tests of USE, made afresh once per test run (a
# first start in a new prefix is slow) by the test wine_prefix_USE, which sets up the fixture
# wine_USE; QUOR_WINE_PREFIX_USE names its folder. ARCH is win32 for the 32-bit viewer (as on
# a machine without 64-bit Wine) or win64 for the 64-bit baker.
function(quor_add_wine_prefix use arch)
  set(prefix ${CMAKE_BINARY_DIR}/wineprefix-${use})
  set(QUOR_WINE_PREFIX_${use} ${prefix} PARENT_SCOPE)
  set(support ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/support)
  add_test(NAME wine_prefix_${use} COMMAND ${support}/wine_prefix ${prefix})
  add_test(NAME wine_prefix_${use}_stop COMMAND ${support}/wine_prefix --stop ${prefix})
  set_tests_properties(wine_prefix_${use} PROPERTIES FIXTURES_SETUP wine_${use})
  set_tests_properties(wine_prefix_${use}_stop PROPERTIES FIXTURES_CLEANUP wine_${use})
  set_tests_properties(wine_prefix_${use} wine_prefix_${use}_stop PROPERTIES
    ENVIRONMENT "${QUOR_WINE_ENVIRONMENT};WINEARCH=${arch}" TIMEOUT ${QUOR_TEST_TIMEOUT})
endfunction()

# quor_add_test(NAME SOURCES a.cpp ... LIBS lib ... [XVFB | WINE | WINE_ONLY]
#               [TIMEOUT seconds] [ENVIRONMENT var=value ...] [DEFINITIONS name=value ...])
# A GoogleTest program and its test, in the builds of the systems it runs on:
#   (none)     the Linux build's only;
#   XVFB       the Linux build's, on a private Xvfb display: it needs an X server;
#   WINE       both builds': the Windows build's runs it under Wine, without a display;
#   WINE_ONLY  the Windows build's only, under Wine: it tests the Windows layer's own pieces.
# In a program of both builds, a test of one system's own choices skips itself on the other
# (GTEST_SKIP with the reason).
function(quor_add_test name)
  cmake_parse_arguments(T "XVFB;WINE;WINE_ONLY" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;DEFINITIONS"
                        ${ARGN})
  if(T_XVFB AND (T_WINE OR T_WINE_ONLY))
    message(FATAL_ERROR "${name}: the Windows programs run under Wine without an X server")
  endif()
  if((WIN32 AND NOT (T_WINE OR T_WINE_ONLY)) OR (NOT WIN32 AND T_WINE_ONLY))
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  # The viewer's options where there are (the build machine's tools set theirs per folder).
  target_link_libraries(${name} PRIVATE $<TARGET_NAME_IF_EXISTS:quor_options> ${T_LIBS}
                        GTest::gtest_main)
  if(T_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
  endif()
  set_property(TARGET ${name} PROPERTY QUOR_TEST_XVFB ${T_XVFB})
  quor_add_test_run(${name} OF ${name} TIMEOUT "${T_TIMEOUT}" ENVIRONMENT ${T_ENVIRONMENT})
endfunction()

# quor_add_test_run(NAME OF program [ARGS ...] [TIMEOUT seconds] [ENVIRONMENT var=value ...]
#                   [RUN_SERIAL])
# A run of a program of quor_add_test, with arguments or surroundings of its own; none in a
# build that has no such program.
function(quor_add_test_run name)
  cmake_parse_arguments(R "RUN_SERIAL" "OF;TIMEOUT" "ARGS;ENVIRONMENT" ${ARGN})
  if(NOT TARGET ${R_OF})
    return()
  endif()
  if(NOT R_TIMEOUT)
    set(R_TIMEOUT ${QUOR_TEST_TIMEOUT})
  endif()
  get_property(xvfb TARGET ${R_OF} PROPERTY QUOR_TEST_XVFB)
  if(xvfb)
    add_test(NAME ${name} COMMAND ${QUOR_WITH_XVFB} $<TARGET_FILE:${R_OF}> ${R_ARGS})
  else()
    add_test(NAME ${name} COMMAND ${R_OF} ${R_ARGS})
  endif()
  set(environment ${R_ENVIRONMENT})
  if(WIN32)
    # In the prefix that QUOR_WINE_UNIT_ENVIRONMENT names, made by QUOR_WINE_UNIT_FIXTURE.
    set(environment ${QUOR_WINE_UNIT_ENVIRONMENT} ${R_ENVIRONMENT})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${QUOR_WINE_UNIT_FIXTURE})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${R_TIMEOUT} RUN_SERIAL ${R_RUN_SERIAL})
  if(environment)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

# quor_add_python_tests(PREFIX DIR MODULES test_a ... TIMEOUT seconds [WINE]
#                       [ENVIRONMENT var=value ...] [PROPERTIES name value ...])
# One test per module of DIR, run by Python's unittest in DIR: in the Linux build, or with WINE
# in the Windows build (for the tests of the Windows program under Wine).
# The system's Python, which has Debian's python3-xlib, before any other on the PATH.
if(NOT DEFINED Python3_ROOT_DIR)
  set(Python3_ROOT_DIR /usr)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QUOR_PYTHON ${Python3_EXECUTABLE})
function(quor_add_python_tests prefix dir)
  cmake_parse_arguments(T "WINE" "TIMEOUT" "MODULES;ENVIRONMENT;PROPERTIES" ${ARGN})
  if((WIN32 AND NOT T_WINE) OR (NOT WIN32 AND T_WINE))
    return()
  endif()
  foreach(module ${T_MODULES})
    if(NOT EXISTS ${dir}/${module}.py)
      message(FATAL_ERROR "no test module ${dir}/${module}.py")
    endif()
    add_test(NAME ${prefix}${module} COMMAND ${QUOR_PYTHON} -m unittest -v ${module}
             WORKING_DIRECTORY ${dir})
    set_tests_properties(${prefix}${module} PROPERTIES TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "${T_ENVIRONMENT};PYTHONDONTWRITEBYTECODE=1" ${T_PROPERTIES})
  endforeach()
endfunction()
