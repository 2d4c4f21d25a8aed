# Common flags for every Gunwheel target.
function(gw_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(GW_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(GW_ASSERTS)
    target_compile_definitions(${target} PRIVATE GW_ASSERTS)
  endif()
  if(GW_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# gw_module(name SOURCES ... LIBS ...): a platform module library gw_<name>, linked into gw_platform.
function(gw_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(gw_${name} STATIC ${M_SOURCES})
  target_include_directories(gw_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(gw_${name} PUBLIC ${M_LIBS} PRIVATE ${M_PRIVATE_LIBS})
  gw_target_defaults(gw_${name})
  target_link_libraries(gw_platform INTERFACE gw_${name})
endfunction()

# gw_test(name LABEL label SOURCES ... LIBS ...): a GoogleTest executable registered with CTest.
function(gw_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gw_testing GTest::gtest GTest::gmock GTest::gtest_main)
  gw_target_defaults(${name})
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL}
    # One variable only: gtest_discover_tests splits a list of them. The drivers for audio and
    # video are chosen by the test support code (tests/support/World.cpp) and the test presets.
    ENVIRONMENT "GW_ASSETS=${CMAKE_SOURCE_DIR}/assets"
    DISCOVERY_TIMEOUT 60)
endfunction()
