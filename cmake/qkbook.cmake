# Helpers shared by every subsystem's CMakeLists.txt.

# qk_core_library(<name> [DIR <folder>] [EXCLUDE <subfolders>...] [DEPS <targets>...]
#                 [PUBLIC_LIBS <libs>...])
# Builds the toolkit-free library qk_<name> from every .cpp under DIR (default: the current
# folder, subfolders included, less the EXCLUDE subfolders). Headers are included from src/,
# as "packing/pack.h". Every core library is linked into qkb and the UI.
function(qk_core_library name)
  cmake_parse_arguments(ARG "" "DIR" "EXCLUDE;DEPS;PUBLIC_LIBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${ARG_DIR}/${ex}/")
  endforeach()
  if(NOT sources)
    # A subsystem whose first sources are still to come.
    add_library(qk_${name} INTERFACE)
    target_include_directories(qk_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(qk_${name} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
    set_property(GLOBAL APPEND PROPERTY QKBOOK_CORE_TARGETS qk_${name})
    return()
  endif()
  add_library(qk_${name} STATIC ${sources})
  set_property(GLOBAL APPEND PROPERTY QKBOOK_CORE_TARGETS qk_${name})
  target_include_directories(qk_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qk_${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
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
