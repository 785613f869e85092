/*
 * Checks the mapping from errno to DOS numbers and the FileError built from it.
 */
#include "shared/fileerror.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(FileErrorTest, DosErrorFromErrno) {
  struct Case {
    int err, dos;
  } cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3},  {EACCES, 5}, {EPERM, 5},   {EROFS, 5},
      {EISDIR, 5}, {ENOSPC, 101}, {EIO, 101},  {EFBIG, 101}, {EINVAL, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(DosErrorFromErrno(c.err), c.dos);
  }
}

TEST(FileErrorTest, ErrnoFileErrorNamesTheOperationAndFile) {
  // ENOENT gives 2 while the directory exists, the root included, and 3 when it does not. The
  // directories are looked up for real, so /no-such-dir-here must be absent.
  struct Case {
    int err;
    const char* name;
    int number;
    const char* where;
  } cases[] = {
      {ENOENT, "Foo.Hdx", 2, "open Foo.Hdx"},
      {ENOENT, "/no-such-dir-here/Foo.Hdx", 3, "open /no-such-dir-here/Foo.Hdx"},
      {ENOENT, "/Foo.Hdx", 2, "open /Foo.Hdx"},
      {EACCES, "/root", 5, "open /root"},
      {ENOSPC, "Foo.Hdx", 101, "open Foo.Hdx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileError e = ErrnoFileError(c.err, "open", c.name);
    EXPECT_EQ(e.number, c.number);
    EXPECT_EQ(e.where, c.where);
    EXPECT_TRUE(e);
  }
  // Number 0 means success, so a default FileError must test false.
  EXPECT_FALSE(FileError{});
}

}  // namespace
