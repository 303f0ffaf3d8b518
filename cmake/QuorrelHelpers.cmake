# Adds every direct subfolder of the current source folder that has a CMakeLists.txt.
function(quorrel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Gives a library its own headers and no others. The library's folder appears under an include root
# of the target's own ("platform/ui/..." for src/platform/ui, "server/net/..." for server/net), its
# headers and plain subfolders linked in, so a file that includes a header of a library its target
# does not link fails to build. A subfolder with a CMakeLists.txt of its own is another library and
# stays out; libraries that share one folder share its headers.
function(quorrel_expose_headers target)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(relative MATCHES "^\\.\\.")
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  # Made afresh each time, so a header moved away is gone from here too.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${relative})
  file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(entry IN LISTS entries)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${entry})
    if(IS_DIRECTORY ${source})
      if(EXISTS ${source}/CMakeLists.txt)
        continue()
      endif()
    elseif(NOT entry MATCHES "\\.(h|hpp)$")
      continue()
    endif()
    file(CREATE_LINK ${source} ${root}/${relative}/${entry} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Warnings for our own targets.
function(quorrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(QUORREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A GoogleTest executable registered with CTest, one CTest entry per test case.
#   quorrel_add_gtest(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l]
#                     [PROPERTIES name value ...])   further CTest properties of each test case
# Each test runs on Qt's offscreen platform. Only one environment entry can be given here: this
# CMake's test discovery spreads a list value over the property pairs, so a test that needs more
# sets them itself.
function(quorrel_add_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Remembered by label, so a build can make only the tests of some labels (tests/CMakeLists.txt).
  foreach(label IN LISTS T_LABELS)
    set_property(GLOBAL APPEND PROPERTY QUORREL_TESTS_OF_${label} ${T_NAME})
  endforeach()
  quorrel_warnings(${T_NAME})
  include(GoogleTest)
  set(environment QT_QPA_PLATFORM=offscreen)
  # The server's tests check for leaks in the ASan tree (its leak reports are off for Qt's sake):
  # none of them runs Qt's GUI, and every leak they could show is ours.
  # Ahead of ENVIRONMENT: gtest_discover_tests spreads a list value over the name-value pairs after it.
  if("server" IN_LIST T_LABELS)
    list(PREPEND T_PROPERTIES ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=1")
  endif()
  # An empty LABELS value would vanish and shift ENVIRONMENT into the labels.
  if(T_LABELS)
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES} LABELS "${T_LABELS}"
                         ENVIRONMENT "${environment}")
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES} ENVIRONMENT "${environment}")
  endif()
endfunction()
