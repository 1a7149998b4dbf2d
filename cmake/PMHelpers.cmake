# Shared build helpers: every subsystem library globs its own folder, and every test or
# benchmark folder adds itself, so adding a file never means editing a list elsewhere.

# pm_add_subsystem(<name> [CORE_DEPS <targets...>] [UI_DEPS <targets...>])
# Builds <name>_core from the folder's core/ (records, stores, rules, file formats: no Qt Widgets)
# and <name> from its ui/ (windows, pages, dialogs) on top of it. A folder without ui/ gets only
# the core library, a folder without core/ only the UI library.
function(pm_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "CORE_DEPS;UI_DEPS" ${ARGN})
  set(globs "*.cpp" "*.h" "*.ui" "*.qrc")
  foreach(part core ui)
    set(srcs)
    foreach(g ${globs})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${part}/${g}")
      list(APPEND srcs ${found})
    endforeach()
    set(${part}_srcs ${srcs})
  endforeach()
  if(core_srcs)
    add_library(${name}_core STATIC ${core_srcs})
    target_include_directories(${name}_core PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/core" "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name}_core PUBLIC ${ARG_CORE_DEPS})
    if(OFFSITE_EDITION)
      target_compile_definitions(${name}_core PUBLIC PM_OFFSITE_EDITION=1)
    endif()
  endif()
  if(ui_srcs)
    add_library(${name} STATIC ${ui_srcs})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/ui" "${CMAKE_SOURCE_DIR}/src")
    if(core_srcs)
      target_link_libraries(${name} PUBLIC ${name}_core)
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_UI_DEPS})
    if(OFFSITE_EDITION)
      target_compile_definitions(${name} PUBLIC PM_OFFSITE_EDITION=1)
    endif()
  endif()
endfunction()

# The home, settings and data folders a test sees: its own below the build folder, so that file
# dialogs' recent places, Qt's settings and the secrets file of a test never reach the user's.
function(pm_test_home_environment name out)
  set(home "${CMAKE_BINARY_DIR}/testhome/${name}")
  file(MAKE_DIRECTORY "${home}/config" "${home}/data" "${home}/cache" "${home}/state")
  set(${out} "HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_STATE_HOME=${home}/state" PARENT_SCOPE)
endfunction()

# pm_add_test(<name> SOURCES <files...> LIBS <targets...>)
# Every test runs headless; a test that needs two screens sets its own platform string. Rule and
# store tests list core libraries and pm_testsupport_core only; window tests add pm_testsupport.
function(pm_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test pm_testsupport_core ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  pm_test_home_environment(${name} home_env)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PM_SCHEMA=${CMAKE_SOURCE_DIR}/src/foundation/core/schema.sql;${home_env}"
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
