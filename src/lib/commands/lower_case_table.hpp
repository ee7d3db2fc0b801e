#pragma once

#include <span>

// The Unicode data behind lower-casing without ICU (the Windows build), generated at build time
// from the Unicode Character Database by tools/gen-unicode-case.
namespace veska::lower_case_table {

// A code point whose full default lower-case mapping is not the code point itself; the unused
// places of `to` are 0.
struct Mapping {
  char32_t from;
  char32_t to[3];
};

// Code points `first` to `last`, both included.
struct Range {
  char32_t first;
  char32_t last;
};

extern const std::span<const Mapping> mappings;      // ascending by `from`
extern const std::span<const Range> cased;           // ascending, disjoint
extern const std::span<const Range> case_ignorable;  // ascending, disjoint

}  // namespace veska::lower_case_table
