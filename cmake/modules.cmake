# Drops from `list_var` the files under subfolders of the current folder that
# have a CMakeLists.txt of their own: those build their own target.
function(brisklane_skip_own_targets list_var)
  file(GLOB_RECURSE own CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(files ${${list_var}})
  foreach(f IN LISTS own)
    get_filename_component(dir ${f} DIRECTORY)
    list(FILTER files EXCLUDE REGEX "^${dir}/")
  endforeach()
  set(${list_var} ${files} PARENT_SCOPE)
endfunction()

# brisklane_module(NAME DEPS...) builds src/NAME/*.cpp (except main.cpp) into
# the static library brisklane_NAME, with src/ as the include root.
function(brisklane_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX ".*/main\\.cpp$")
  brisklane_skip_own_targets(srcs)
  if(srcs)
    add_library(brisklane_${name} STATIC ${srcs})
    target_include_directories(brisklane_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(brisklane_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS} brisklane_warnings)
  else()
    add_library(brisklane_${name} INTERFACE)
    target_include_directories(brisklane_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(brisklane_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# brisklane_tests(NAME DEPS...) builds tests/NAME/*.cpp into one test binary
# brisklane_NAME_tests and registers every test case with CTest.
function(brisklane_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  brisklane_skip_own_targets(srcs)
  if(NOT srcs)
    return()
  endif()
  add_executable(brisklane_${name}_tests ${srcs})
  target_link_libraries(brisklane_${name}_tests PRIVATE brisklane_${name} ${ARG_DEPS}
    GTest::gtest GTest::gmock GTest::gtest_main brisklane_warnings)
  # Helpers shared by the tests of several modules.
  target_include_directories(brisklane_${name}_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(brisklane_${name}_tests PRIVATE
    BRISKLANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BRISKLANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(brisklane_${name}_tests DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
