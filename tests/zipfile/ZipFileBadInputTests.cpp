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

constexpr const char* NoEndRecord = "Error reading zip file";
constexpr const char* Truncated = "Error reading zip file";
constexpr const char* BadCentral = "Invalid Zip Central Header signature";

TRawArchive Sample() {
  return LayOutArchive({{.Name = "first.txt", .Data = BytesOf("one"), .Extra = BytesOf("ex"), .Comment = "c1"},
                       {.Name = "second.txt", .Data = BytesOf("two"), .Comment = "c2"}},
                      "archive comment");
}

// The sample with one change; Change gets the bytes and where the directory and end record are.
TBytes Damaged(const std::function<void(TBytes&, const TRawArchive&)>& Change) {
  TRawArchive Archive = Sample();
  Change(Archive.Bytes, Archive);
  return Archive.Bytes;
}

struct TCase {
  const char* What;
  TBytes Bytes;
  const char* Message;
};

std::vector<TCase> Cases() {
  const TRawArchive S = Sample();
  const size_t End = S.EndOffset;
  const size_t Second = S.DirOffset + 46 + 9 + 2 + 2;  // the second central record
  return {
      {"one byte", TBytes(1, 'P'), NoEndRecord},
      {"four bytes", {'P', 'K', 5, 6}, NoEndRecord},
      {"no signature anywhere", TBytes(70000, 'z'), NoEndRecord},
      {"end record cut to 21 bytes", TBytes(S.Bytes.begin(), S.Bytes.begin() + End + 21), NoEndRecord},
      {"directory offset beyond the stream", Damaged([&](TBytes& B, auto&) { SetU32(B, End + 16, 0x7FFFFFFF); }),
       NoEndRecord},
      {"ZIP64 escapes", Damaged([&](TBytes& B, auto&) {
         SetU16(B, End + 10, 0xFFFF);
         SetU32(B, End + 16, 0xFFFFFFFF);
       }),
       NoEndRecord},
      {"directory offset behind the end record",
       Damaged([&](TBytes& B, auto&) { SetU32(B, End + 16, static_cast<uint32_t>(End + 1)); }), NoEndRecord},
      {"directory offset inside an entry", Damaged([&](TBytes& B, auto&) { SetU32(B, End + 16, 5); }), BadCentral},
      {"directory offset at the end record", Damaged([&](TBytes& B, auto&) { SetU32(B, End + 16, static_cast<uint32_t>(End)); }),
       BadCentral},
      {"more entries than records", Damaged([&](TBytes& B, auto&) { SetU16(B, End + 10, 3); }), BadCentral},
      {"65535 entries claimed", Damaged([&](TBytes& B, auto&) { SetU16(B, End + 10, 0xFFFF); }), BadCentral},
      {"bad central signature", Damaged([&](TBytes& B, auto&) { B[Second + 2] = 9; }), BadCentral},
      {"local signature in the directory", Damaged([&](TBytes& B, auto&) { B[Second + 2] = 3; B[Second + 3] = 4; }),
       BadCentral},
      {"name length beyond the data", Damaged([&](TBytes& B, auto&) { SetU16(B, Second + 28, 0xFFFF); }), Truncated},
      {"extra length beyond the data", Damaged([&](TBytes& B, auto&) { SetU16(B, Second + 30, 0xFFFF); }), Truncated},
      {"comment length beyond the data", Damaged([&](TBytes& B, auto&) { SetU16(B, Second + 32, 0xFFFF); }), Truncated},
      {"record overlapping the end record", [] {
         TBytes B = BuildArchive({});  // 22 bytes
         TBytes Directory = {'P', 'K', 1, 2};
         Directory.resize(20, 0);
         B.insert(B.begin(), Directory.begin(), Directory.end());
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
      EXPECT_EQ(Zip.IndexOf(u"first.txt"), -1);
      Zip.Close();
      EXPECT_EQ(Stream.Bytes(), Case.Bytes);
    }
  }
}

TEST(ZipFileBadInput, ADirectoryCutAnywhereIsRefused) {
  // The end record moves up behind a directory cut short, keeping its count and offset.
  const TRawArchive S = Sample();
  const TBytes EndRecord(S.Bytes.begin() + S.EndOffset, S.Bytes.end());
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
  EXPECT_NO_THROW(Other.Open(Temp("bad.zip"), zmWrite));
}

TEST(ZipFileBadInput, AnArchiveThatSaysNothingOfItsDirectorySizeIsStillRead) {
  // Size and disk fields are not compared with anything.
  TMemoryStream Stream(Damaged([](TBytes& B, const TRawArchive& A) {
    SetU16(B, A.EndOffset + 4, 7);
    SetU16(B, A.EndOffset + 6, 7);
    SetU16(B, A.EndOffset + 8, 9);
    SetU32(B, A.EndOffset + 12, 0xFFFFFFFF);
  }));
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  EXPECT_EQ(Zip.FileCount(), 2);
}

}  // namespace
}  // namespace corvane
