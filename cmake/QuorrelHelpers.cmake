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

# Warnings for our own targets.
function(quorrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# A GoogleTest executable registered with CTest, one CTest entry per test case.
#   quorrel_add_gtest(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l] [ENVIRONMENT VAR=value ...])
function(quorrel_add_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Remembered by label, so a build can make only the tests of some labels (tests/CMakeLists.txt).
  foreach(label IN LISTS T_LABELS)
    set_property(GLOBAL APPEND PROPERTY QUORREL_TESTS_OF_${label} ${T_NAME})
  endforeach()
  quorrel_warnings(${T_NAME})
  include(GoogleTest)
  set(environment "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;${T_ENVIRONMENT}")
  # An empty LABELS value would vanish and shift ENVIRONMENT into the labels.
  if(T_LABELS)
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${environment}")
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()
