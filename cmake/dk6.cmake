# Helpers that keep every folder's CMakeLists.txt to a few lines.

# dk6_library(<target> SOURCES <files...> [DEPS <targets...>])
# One static library per source folder; headers are included as
# "folder/sub/file.h" from the top of the tree.
function(dk6_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# dk6_test(<target> SOURCES <files...> [DEPS <targets...>])
# One GoogleTest program per tested folder, each test registered with CTest.
function(dk6_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
endfunction()

# dk6_bench(<target> SOURCES <files...> [DEPS <targets...>])
function(dk6_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
