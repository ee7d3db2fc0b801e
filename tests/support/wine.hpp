#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>

namespace test {

// The Wine version the Windows tests run under, or "" on Windows itself (and on Linux). Tests
// use it only to say why they skip a behaviour that Wine does not reproduce.
inline std::string wine_version() {
#ifdef _WIN32
  using Query = const char*(__cdecl*)();
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const auto query = ntdll ? reinterpret_cast<Query>(reinterpret_cast<void*>(
                                 ::GetProcAddress(ntdll, "wine_get_version")))
                           : nullptr;
  if (query) return query();
#endif
  return {};
}

}  // namespace test
