#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/os_error.hpp"

namespace {

TEST(OsError, MessageThenCode) {
  EXPECT_EQ(base::with_os_error("Access denied", 5), "Access denied (os error 5)");
  EXPECT_EQ(base::with_os_error("", -1), " (os error -1)");
}

// An errno value in the C library's words, on Windows too, where the system's code of the same
// number reads otherwise.
TEST(OsError, CLibraryMessageForAnErrnoValue) {
  EXPECT_EQ(base::errno_message(ENOENT), "No such file or directory");
  EXPECT_EQ(base::errno_message(EACCES), "Permission denied");
}

#ifndef _WIN32
TEST(OsError, SystemMessageForTheCode) {
  EXPECT_EQ(base::system_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(base::system_error_text(100000), "Unknown error 100000 (os error 100000)");
}
#endif

}  // namespace
