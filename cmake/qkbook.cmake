# Helpers shared by every subsystem's CMakeLists.txt.

# qk_core_library(<name> [DEPS <targets>...] [PUBLIC_LIBS <libs>...])
# Builds the toolkit-free library qk_<name> from every .cpp in the current folder
# (subfolders included). Headers are included as "<name>/header.h".
function(qk_core_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(qk_${name} STATIC ${sources})
  target_include_directories(qk_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qk_${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
  target_compile_definitions(qk_${name} PUBLIC
    QKBOOK_SOURCE_DATA_DIR="${QKBOOK_SOURCE_DATA_DIR}"
    QKBOOK_INSTALL_DATA_DIR="${QKBOOK_INSTALL_DATA_DIR}")
endfunction()

# qk_unit_tests(<name> [DEPS <targets>...])
# One test program per folder from every *_test.cpp in it; each TEST becomes a CTest case.
function(qk_unit_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*_fixture.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} qk_testsupport GTest::gtest GTest::gmock
                        GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
    QKBOOK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}_tests
    TEST_PREFIX "${name}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;${ARG_ENV}")
endfunction()
