// Which request bodies the transport reads: the two kinds the start script sends, nothing else.

#include <gtest/gtest.h>

#include <optional>

#include "calls/request_body.hpp"

namespace {

using deskview::BodyKind;

TEST(RequestBody, TheContentTypeNamesTheKind) {
  const struct {
    const char* content_type;
    std::optional<BodyKind> kind;
  } cases[] = {
      {"application/json", BodyKind::json_text},
      {"application/octet-stream", BodyKind::raw_bytes},
      {"Application/JSON; charset=utf-8", BodyKind::json_text},
      {" application/octet-stream\t;x=1", BodyKind::raw_bytes},
      // What the engine sets for the bodies the start script never sends.
      {"", std::nullopt},  // a Blob or File without a type, bytes without a type
      {"text/plain;charset=UTF-8", std::nullopt},
      {"multipart/form-data; boundary=----x", std::nullopt},
      {"application/x-www-form-urlencoded;charset=UTF-8", std::nullopt},
      {"application/jsonx", std::nullopt},
      {"application/json-seq", std::nullopt},
      {"application", std::nullopt},
      {"application/js\xffon", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content_type);
    const auto kind = deskview::body_kind(c.content_type);
    ASSERT_EQ(kind.ok(), c.kind.has_value());
    if (c.kind)
      EXPECT_EQ(kind.value(), *c.kind);
    else
      EXPECT_EQ(kind.error(),
                "the arguments must be sent as application/json or application/octet-stream; "
                "other bodies (a Blob, a File, form data) are not read");
  }
}

TEST(RequestBody, TheBoundIsNamedInTheRefusal) {
  EXPECT_EQ(deskview::body_too_large(1024), "the arguments are larger than 1024 bytes");
}

}  // namespace
