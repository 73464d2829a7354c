/*
 * Checks the static test that tells whether a file looks like a zip archive, which rests on
 * finding an end record and not on reading the directory. Each case goes through a real file,
 * because IsValid takes a path and must be able to open it: a missing, foreign or held file gives
 * false, not an exception. It must also let go of the file before it returns.
 */
#include <gtest/gtest.h>

#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane {
namespace {

using test::BuildArchive;
using test::BytesOf;

TEST(ZipFileIsValid, LooksOnlyForTheEndRecord) {
  struct TCase {
    const char* What;
    TBytes Bytes;
    bool Valid;
  };
  TBytes DamagedDirectory = BuildArchive({{.Name = "a", .Data = BytesOf("1")}});
  // From the end, 22 bytes are the end record and 46 + 1 the central record with its one-letter
  // name, so this is the first byte of that record. Open would refuse such an archive, yet IsValid
  // accepts it.
  DamagedDirectory[DamagedDirectory.size() - 22 - 46 - 1] ^= 0xFF;  // the central signature
  const TCase Cases[] = {
      {"empty", {}, false},
      {"one byte", {'P'}, false},
      {"four bytes", {'P', 'K', 5, 6}, false},
      {"text", test::BytesOf("just some text, no archive at all"), false},
      {"end record only", test::EndRecordBytes(0, 0, 0, 0), true},
      {"archive", BuildArchive({{.Name = "a", .Data = BytesOf("1")}}), true},
      {"damaged directory", DamagedDirectory, true},
      {"comment of 65513 bytes", BuildArchive({}, std::string(65513, 'c')), true},
      {"comment of 65514 bytes", BuildArchive({}, std::string(65514, 'c')), false},
  };
  test::TTempFolder Temp;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    // The same path is written anew for each case, so a file still held from the round before
    // would get in the way.
    test::WriteFileBytes(Temp.Path("f.zip"), Case.Bytes);
    EXPECT_EQ(TZipFile::IsValid(Temp("f.zip")), Case.Valid);
  }
}

TEST(ZipFileIsValid, AMissingFileIsNotValid) {
  test::TTempFolder Temp;
  EXPECT_FALSE(TZipFile::IsValid(Temp("missing.zip")));
  EXPECT_FALSE(TZipFile::IsValid(Temp()));  // a folder
}

TEST(ZipFileIsValid, AFileHeldByAnArchiveObjectIsNotValid) {
  test::TTempFolder Temp;
  test::WriteFileBytes(Temp.Path("held.zip"), test::EndRecordBytes(0, 0, 0, 0));
  TZipFile Holder;
  Holder.Open(Temp("held.zip"), zmRead);
  // Even a holder that just reads keeps others out, so false can also mean that the file cannot be
  // opened now. After Close the same file counts as valid.
  EXPECT_FALSE(TZipFile::IsValid(Temp("held.zip")));
  Holder.Close();
  EXPECT_TRUE(TZipFile::IsValid(Temp("held.zip")));
}

TEST(ZipFileIsValid, ReleasesTheFileItLookedAt) {
  test::TTempFolder Temp;
  test::WriteFileBytes(Temp.Path("a.zip"), test::EndRecordBytes(0, 0, 0, 0));
  ASSERT_TRUE(TZipFile::IsValid(Temp("a.zip")));
  TZipFile Zip;
  // Read-write access needs the file free, so this would throw if IsValid still held it.
  EXPECT_NO_THROW(Zip.Open(Temp("a.zip"), zmReadWrite));
}

}  // namespace
}  // namespace corvane
