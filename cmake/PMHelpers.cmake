# Shared build helpers: every subsystem library globs its own folder, and every test or
# benchmark folder adds itself, so adding a file never means editing a list elsewhere.

# pm_add_subsystem(<name> DEPS <targets...>)
function(pm_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(OFFSITE_EDITION)
    target_compile_definitions(${name} PUBLIC PM_OFFSITE_EDITION=1)
  endif()
endfunction()

# pm_add_test(<name> SOURCES <files...> LIBS <targets...>)
# Every test runs headless; a test that needs two screens sets its own platform string.
function(pm_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test pm_testsupport ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PM_SCHEMA=${CMAKE_SOURCE_DIR}/src/foundation/schema.sql"
    TIMEOUT 600)
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt.
function(pm_add_all_subdirectories)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()
