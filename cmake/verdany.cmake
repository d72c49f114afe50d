# Helpers shared by the subsystem folders.

# verdany_library(NAME <target> [SOURCES <files...>] LINKS <deps...>)
# A static library from the given sources, or from every source in the calling folder; includes are by
# path from src/.
function(verdany_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LINKS" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LINKS})
endfunction()

# verdany_test(NAME <target> LINKS <deps...> [ENV <variable=value...>])
# One GoogleTest executable from every source in the calling folder, registered with CTest as one test
# per suite: the cases of a suite share one process, since a sanitized program's start, its Qt and
# its software OpenGL cost more than most cases; suites still run side by side.
function(verdany_test)
  cmake_parse_arguments(ARG "" "NAME" "LINKS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${ARG_NAME} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/leak_suppressions.cpp)
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${ARG_NAME} PRIVATE
    VERDANY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VERDANY_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  set(settings ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_suite_settings.cmake)
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_suites.cmake)
  file(WRITE ${settings} "set(suite_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
                         "set(suite_environment [==[${ARG_ENV}]==])\n")
  add_custom_command(TARGET ${ARG_NAME} POST_BUILD BYPRODUCTS ${suites}
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${ARG_NAME}> -D OUTPUT=${suites} -D SETTINGS=${settings}
            -P ${PROJECT_SOURCE_DIR}/cmake/suite_tests.cmake
    VERBATIM)
  # CTest reads the suites once the program has been built and listed them.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${suites})
endfunction()

# verdany_bench(NAME <target> SOURCES <files...> LINKS <deps...>)
function(verdany_bench)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LINKS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# verdany_fuzz(NAME <target> SOURCES <files...> LINKS <deps...>)
# A libFuzzer program; only in builds with VERDANY_FUZZ, whose every object carries the coverage
# instrumentation and the sanitizers.
function(verdany_fuzz)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LINKS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LINKS})
  target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
endfunction()
