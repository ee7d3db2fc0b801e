# veska_platform_sources(VAR PATTERN...): the files the patterns name, with the other system's
# back end (*_win32.cpp on POSIX, *_posix.cpp on Windows) left out, so no shared file needs #if.
function(veska_platform_sources var)
  file(GLOB sources CONFIGURE_DEPENDS ${ARGN})
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
