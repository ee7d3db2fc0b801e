#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "lower_case_key.hpp"

namespace veska {

void append_lower_case_key(std::string_view name, std::string& key) {
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    for (const char c : name)
      key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return;
  }
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  // The root locale: the default mappings, without Turkish, Lithuanian or other special rules.
  text.toLower(icu::Locale::getRoot());
  text.toUTF8String(key);
}

}  // namespace veska
