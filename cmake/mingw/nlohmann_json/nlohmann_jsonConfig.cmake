# nlohmann-json is header-only, so the build machine's copy serves the Windows target too. Only
# its own folder goes on the include path: /usr/include itself holds the build machine's C
# headers, which would shadow the target's.
if(NOT TARGET nlohmann_json::nlohmann_json)
  set(_shim ${CMAKE_BINARY_DIR}/mingw-include)
  if(NOT EXISTS ${_shim}/nlohmann)
    file(MAKE_DIRECTORY ${_shim})
    file(CREATE_LINK /usr/include/nlohmann ${_shim}/nlohmann SYMBOLIC)
  endif()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${_shim})
  unset(_shim)
endif()
