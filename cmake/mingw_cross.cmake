# What a cross build for Windows needs besides the tool chain: the generators built for the build
# machine, Wine to run the test binaries, and GoogleTest compiled for the target.

# The generators run during the build, so they come from a build for the build machine.
set(VESKA_GEN_CONTEXT "" CACHE FILEPATH "gen_context built for the build machine")
set(VESKA_GEN_UNICODE_CASE "" CACHE FILEPATH "gen_unicode_case built for the build machine")
foreach(tool gen_context gen_unicode_case)
  string(TOUPPER "VESKA_${tool}" variable)
  if(NOT EXISTS "${${variable}}")
    message(FATAL_ERROR "A cross build needs -D${variable}=<the ${tool} of a build for this machine>")
  endif()
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION "${${variable}}")
endforeach()

# Every test binary runs under Wine, in a prefix of this build's own, made on first use.
find_program(VESKA_WINE wine REQUIRED)
find_program(VESKA_WINEBOOT wineboot REQUIRED)
find_program(VESKA_WINESERVER wineserver REQUIRED)
set(VESKA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/mingw/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
  WORLD_EXECUTE @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# Debian ships GoogleTest as sources only for this target.
if(VESKA_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
