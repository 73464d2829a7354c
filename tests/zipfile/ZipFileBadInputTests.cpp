// Damaged and hostile archives: each must end in the engine's exception with the right message,
// the object closed and the caller's stream unchanged.
#include <gtest/gtest.h>

#include <functional>

#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Streams.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane {
namespace {

using test::BuildArchive;
using test::BytesOf;
using test::EndRecordBytes;
using test::ExpectError;
using test::LayOutArchive;
using test::SetU16;
using test::SetU32;
using test::TRawArchive;

// The texts tell the checks apart: no end record found, a field that runs past the data, an end
// record begun but not whole, and a place where a central record should start but does not.
constexpr const char* NoEndRecord = "Not a zip archive: no end of central directory record found";
constexpr const char* Truncated = "Error reading zip file";
constexpr const char* CutShort = "truncated or damaged: no end of central directory record found";
constexpr const char* BadCentral = "Invalid Zip Central Header signature";

// The directory takes 117 bytes: 46 + 9 + 2 + 2 = 59 for the first record (fixed part, name,
// extra, comment) and 46 + 10 + 2 = 58 for the second. Cases repeats the first sum, so a change to
// the first entry's name, extra or comment must be made there too.
TRawArchive Sample() {
  return LayOutArchive({{.Name = "first.txt", .Data = BytesOf("one"), .Extra = BytesOf("ex"), .Comment = "c1"},
                        {.Name = "second.txt", .Data = BytesOf("two"), .Comment = "c2"}},
                       "archive comment");
}

// The sample with one change; Change gets the bytes and where the directory and end record are.
TBytes Damaged(const std::function<void(TBytes&, const TRawArchive&)>& Change) {
  TRawArchive Archive = Sample();
  // Both arguments refer to the same archive, so Change must overwrite bytes in place; an insert
  // would leave the offsets in its second argument wrong.
  Change(Archive.Bytes, Archive);
  return Archive.Bytes;
}

struct TCase {
  const char* What;
  // Serves twice: as the stream to open and as what that stream must still hold afterwards.
  TBytes Bytes;
  const char* Message;
};

std::vector<TCase> Cases() {
  // Damaged lays out a fresh sample for each case; End and Second, taken from S, fit it because
  // the input is the same.
  const TRawArchive S = Sample();
  const size_t End = S.EndOffset;
  const size_t Second = S.DirOffset + 46 + 9 + 2 + 2;  // the second central record
  // Counted from the start of the end record, 10 is the entry count and 16 the directory offset.
  // From the start of a central record, 28, 30 and 32 are the lengths of name, extra and comment.
  // A count of 3 sends the reader on to a third record, where it meets the end record's signature
  // instead.
  return {
      {"one byte", TBytes(1, 'P'), NoEndRecord},
      {"four bytes", {'P', 'K', 5, 6}, NoEndRecord},
      {"no signature anywhere", TBytes(70000, 'z'), NoEndRecord},
      {"end record cut to 21 bytes", TBytes(S.Bytes.begin(), S.Bytes.begin() + End + 21), CutShort},
      {"directory offset beyond the stream", Damaged([&](TBytes& B, auto&) { SetU32(B, End + 16, 0x7FFFFFFF); }),
       BadCentral},
      {"ZIP64 escapes without ZIP64 records", Damaged([&](TBytes& B, auto&) {
         // All ones in these two fields refer a reader to ZIP64 records. There are none, so Open
         // must end as it does for an offset that leads to no central record.
         SetU16(B, End + 10, 0xFFFF);
         SetU32(B, End + 16, 0xFFFFFFFF);
       }),
       BadCentral},
      {"directory offset behind the end record",
       Damaged([&](TBytes& B, auto&) { SetU32(B, End + 16, static_cast<uint32_t>(End + 1)); }), BadCentral},
      {"directory offset inside an entry", Damaged([&](TBytes& B, auto&) { SetU32(B, End + 16, 5); }),
       BadCentral},
      {"directory offset at the end record",
       Damaged([&](TBytes& B, auto&) { SetU32(B, End + 16, static_cast<uint32_t>(End)); }), BadCentral},
      {"more entries than records", Damaged([&](TBytes& B, auto&) { SetU16(B, End + 10, 3); }), BadCentral},
      {"65535 entries claimed", Damaged([&](TBytes& B, auto&) { SetU16(B, End + 10, 0xFFFF); }), BadCentral},
      {"bad central signature", Damaged([&](TBytes& B, auto&) { B[Second + 2] = 9; }), BadCentral},
      {"local signature in the directory", Damaged([&](TBytes& B, auto&) {
         // PK 1 2 becomes PK 3 4, a real ZIP signature but that of a local header, so the check
         // must ask for the central one in particular.
         B[Second + 2] = 3;
         B[Second + 3] = 4;
       }),
       BadCentral},
      {"name length beyond the data", Damaged([&](TBytes& B, auto&) { SetU16(B, Second + 28, 0xFFFF); }),
       Truncated},
      {"extra length beyond the data", Damaged([&](TBytes& B, auto&) { SetU16(B, Second + 30, 0xFFFF); }),
       Truncated},
      {"comment length beyond the data", Damaged([&](TBytes& B, auto&) { SetU16(B, Second + 32, 0xFFFF); }),
       Truncated},
      {"record overlapping the end record",
       [] {
         // The directory's 20 bytes and the end record's 22 make 42, fewer than the 46 of a
         // central record's fixed part. The signature is right, so the length has to give the
         // failure away.
         TBytes B = BuildArchive({});  // 22 bytes
         TBytes Directory = {'P', 'K', 1, 2};
         Directory.resize(20, 0);
         B.insert(B.begin(), Directory.begin(), Directory.end());
         // The end record now starts at 20, which puts its entry count at 30.
         SetU16(B, 20 + 10, 1);
         return B;
       }(),
       Truncated},
  };
}

TEST(ZipFileBadInput, EveryDamageRaisesItsMessageAndLeavesTheStreamAlone) {
  for (const TCase& Case : Cases()) {
    for (const TZipMode Mode : {zmRead, zmReadWrite}) {
      SCOPED_TRACE(std::string(Case.What) + (Mode == zmRead ? " (read)" : " (read-write)"));
      TMemoryStream Stream(Case.Bytes);
      TZipFile Zip;
      ExpectError<EZipException>([&] { Zip.Open(Stream, Mode); }, Case.Message);
      EXPECT_EQ(Zip.Mode(), zmClosed);
      // Damage in the second record is met after the first one, so a failed Open must also drop an
      // entry it has already read.
      EXPECT_EQ(Zip.IndexOf(u"first.txt"), -1);
      // Close after a failed Open must neither throw nor write; the comparison below would show a
      // directory put into the stream.
      Zip.Close();
      EXPECT_EQ(Stream.Bytes(), Case.Bytes);
    }
  }
}

TEST(ZipFileBadInput, ADirectoryCutAnywhereIsRefused) {
  // The end record moves up behind a directory cut short, keeping its count and offset.
  const TRawArchive S = Sample();
  const TBytes EndRecord(S.Bytes.begin() + S.EndOffset, S.Bytes.end());
  // Keep runs from 0 to 116. At 0 and 59 the end record stands where a central signature is due.
  // At 116 the second record's comment can still be filled, with the P of the end record's
  // signature, so enough bytes to read is no proof of a whole directory.
  for (size_t Keep = 0; Keep < S.EndOffset - S.DirOffset; ++Keep) {
    SCOPED_TRACE(Keep);
    TBytes Bytes(S.Bytes.begin(), S.Bytes.begin() + S.DirOffset + static_cast<ptrdiff_t>(Keep));
    Bytes.insert(Bytes.end(), EndRecord.begin(), EndRecord.end());
    TMemoryStream Stream(Bytes);
    TZipFile Zip;
    EXPECT_THROW(Zip.Open(Stream, zmRead), EZipException);
    EXPECT_EQ(Zip.Mode(), zmClosed);
  }
}

TEST(ZipFileBadInput, AStreamThatReadsShortFailsTheCheckedReads) {
  // The bytes are those of the undamaged sample, so the error can come from nothing but the way
  // the stream reads.
  test::TShortReadStream Stream(Sample().Bytes, 16);
  TZipFile Zip;
  ExpectError<EZipException>([&] { Zip.Open(Stream, zmRead); }, "Error reading zip file");
}

TEST(ZipFileBadInput, AFailedOpenByNameReleasesTheFile) {
  test::TTempFolder Temp;
  test::WriteFileBytes(Temp.Path("bad.zip"), TBytes(100, 'z'));
  TZipFile Zip;
  ExpectError<EZipException>([&] { Zip.Open(Temp("bad.zip"), zmReadWrite); }, NoEndRecord);
  EXPECT_EQ(Zip.Mode(), zmClosed);
  EXPECT_EQ(test::ReadFileBytes(Temp.Path("bad.zip")), TBytes(100, 'z'));
  TZipFile Other;
  // Zip is still alive and was not closed here, so this succeeds only if the failed Open let go of
  // the file. It comes after the byte comparison because opening for writing may replace the
  // contents.
  EXPECT_NO_THROW(Other.Open(Temp("bad.zip"), zmWrite));
}

TEST(ZipFileBadInput, ADirectorySizeThatDisagreesIsReadButFailsTheTest) {
  // Offset and count stay right, so Open finds both records whatever the size field says; TestAll
  // is where the disagreement must come out.
  for (const uint32_t Size : {0u, 0x7FFFFFF0u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(Size);
    TMemoryStream Stream(Damaged([&](TBytes& B, const TRawArchive& A) { SetU32(B, A.EndOffset + 12, Size); }));
    TZipFile Zip;
    Zip.Open(Stream, zmRead);
    EXPECT_EQ(Zip.FileCount(), 2);
    TBytes Data;
    Zip.Read(1, Data);
    EXPECT_EQ(test::TextOf(Data), "two");
    // This is 117 for the sample, so with Size 0 the message gives 0 bytes against 117.
    const std::string Held = std::to_string(Sample().EndOffset - Sample().DirOffset);
    ExpectError<EZipException>([&] { Zip.TestAll(); },
                               "Damaged end of central directory: it gives the directory as " +
                                   std::to_string(Size) + " bytes, the directory holds " + Held);
  }
}

TEST(ZipFileBadInput, APartOfASplitArchiveIsRefusedAsSuch) {
  for (const size_t Field : {4u, 6u}) {  // this disk's number, the directory's disk
    SCOPED_TRACE(Field);
    // One of the two fields is changed per round, so either by itself must be enough for the
    // refusal.
    TMemoryStream Stream(Damaged([&](TBytes& B, const TRawArchive& A) { SetU16(B, A.EndOffset + Field, 2); }));
    TZipFile Zip;
    ExpectError<EZipException>([&] { Zip.Open(Stream, zmRead); }, "Split or spanned archives are not supported");
  }
}

}  // namespace
}  // namespace corvane
