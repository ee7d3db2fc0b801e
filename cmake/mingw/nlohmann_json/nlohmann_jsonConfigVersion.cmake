# The build machine's package decides which version this is.
include(/usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake)
