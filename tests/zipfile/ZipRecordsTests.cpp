/*
 * Checks the conversion between ZIP header structures and their stored bytes, and the checked
 * reads and writes underneath. The layout tests use one sample header whose packed bytes simply
 * count upwards, so the expected arrays can be generated instead of typed. Later tests take
 * central records from a laid-out archive, read them back, append them again or cut them short,
 * and compare bytes or error messages. Streams that give short reads or refuse writes stand in for
 * failing storage.
 */
#include <gtest/gtest.h>

#include "archive/format/ZipRecords.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Streams.hpp"

namespace corvane {
namespace {

using test::BytesOf;
using test::ExpectError;

// Every field distinct, so a swapped or misplaced field shows.
TZipHeader SampleHeader() {
  // The values are chosen so that the packed bytes run from 1 to 42, low byte first. MadeByVersion
  // 0x0201 gives bytes 1 and 2, ModifiedDateTime 0x0C0B0A09 gives 9 to 12, and LocalHeaderOffset
  // ends at 0x2A, which is 42. A changed value here breaks the arrays made by Counting.
  TZipHeader H;
  H.MadeByVersion = 0x0201;
  H.RequiredVersion = 0x0403;
  H.Flag = 0x0605;
  H.CompressionMethod = 0x0807;
  H.ModifiedDateTime = 0x0C0B0A09;
  H.CRC32 = 0x100F0E0D;
  H.CompressedSize = 0x14131211;
  H.UncompressedSize = 0x18171615;
  H.FileNameLength = 0x1A19;
  H.ExtraFieldLength = 0x1C1B;
  H.FileCommentLength = 0x1E1D;
  H.DiskNumberStart = 0x201F;
  H.InternalAttributes = 0x2221;
  H.ExternalAttributes = 0x26252423;
  H.LocalHeaderOffset = 0x2A292827;
  return H;
}

// Gives N bytes that rise by one from First. Values past 255 would wrap to 0, but the longest run
// used here ends at 42.
template <size_t N>
std::array<uint8_t, N> Counting(uint8_t First) {
  std::array<uint8_t, N> Bytes{};
  for (size_t I = 0; I < N; ++I) Bytes[I] = static_cast<uint8_t>(First + I);
  return Bytes;
}

// The 42 bytes leave out the four-byte signature, which is packed separately. Together they make
// the 46 bytes that a central record has before its name.
TEST(ZipRecords, CentralHeaderIsTheFifteenFieldsLittleEndianWithoutGaps) {
  const TCentralHeaderBytes Expected = Counting<42>(1);
  EXPECT_EQ(PackCentralHeader(SampleHeader()), Expected);
  TZipHeader Read;
  UnpackCentralHeader(Expected, Read);
  EXPECT_EQ(Read, SampleHeader());
}

// A local header has no MadeByVersion, so its bytes start at 3 in the sample's count, and 26 of
// them end at 28, the high byte of ExtraFieldLength 0x1C1B.
TEST(ZipRecords, LocalHeaderIsRequiredVersionToExtraFieldLength) {
  const TLocalHeaderBytes Expected = Counting<26>(3);
  EXPECT_EQ(PackLocalHeader(SampleHeader()), Expected);

  TZipHeader Read;
  // Values other than the defaults are set first, so that an unpack which cleared the fields it
  // does not read would be noticed.
  Read.FileCommentLength = 7;
  Read.LocalHeaderOffset = 99;
  UnpackLocalHeader(Expected, Read);
  TZipHeader Want = SampleHeader();
  Want.MadeByVersion = 0;
  Want.FileCommentLength = 7;  // fields a local header lacks are left alone
  Want.DiskNumberStart = 0;
  Want.InternalAttributes = 0;
  Want.ExternalAttributes = 0;
  Want.LocalHeaderOffset = 99;
  EXPECT_EQ(Read, Want);
}

// Five fields of two bytes and two of four make 18, again without the signature. Packing the
// unpacked record compares all seven fields at once.
TEST(ZipRecords, EndRecordIsItsSevenFields) {
  const TZipEndRecord Record{0x0201, 0x0403, 0x0605, 0x0807, 0x0C0B0A09, 0x100F0E0D, 0x1211};
  const TEndRecordBytes Expected = Counting<18>(1);
  EXPECT_EQ(PackEndRecord(Record), Expected);
  const TZipEndRecord Read = UnpackEndRecord(Expected);
  EXPECT_EQ(PackEndRecord(Read), Expected);
  EXPECT_EQ(Read.CentralDirOffset, 0x100F0E0Du);
}

// The constants are stored low byte first like any other field, so 0x04034b50 becomes 50 4B 03 04,
// and the first two bytes are the letters P and K.
TEST(ZipRecords, SignaturesAreStoredAsPK) {
  EXPECT_EQ(PackSignature(LocalHeaderSignature), (TSignatureBytes{'P', 'K', 3, 4}));
  EXPECT_EQ(PackSignature(CentralHeaderSignature), (TSignatureBytes{'P', 'K', 1, 2}));
  EXPECT_EQ(PackSignature(EndRecordSignature), (TSignatureBytes{'P', 'K', 5, 6}));
  EXPECT_EQ(UnpackSignature({'P', 'K', 5, 6}), EndRecordSignature);
}

TEST(ZipRecords, TimeAndDateWordsReadAsOneValueWithTheDateHigh) {
  TCentralHeaderBytes Fixed{};
  const uint8_t TimeAndDate[] = {0x00, 0x60, 0x21, 0x3F};  // record offsets 12 to 15
  // The array lacks the four signature bytes, so record offset 12 is index 8 here. Time is the low
  // word 0x6000, with 12 hours in the top five bits. Date is the high word 0x3F21: 31 years after
  // 1980, month 9, day 1.
  std::copy(std::begin(TimeAndDate), std::end(TimeAndDate), Fixed.begin() + 8);
  TZipHeader Header;
  UnpackCentralHeader(Fixed, Header);
  EXPECT_EQ(Header.ModifiedDateTime, 0x3F216000u);  // 12:00:00 on 1 September 2011
}

// Method 264 is 0x0108, so its low byte is 8. The high byte is ignored even when it is all that is
// set, as 0xFF00 shows.
TEST(ZipRecords, CompressionIsTheLowByteOfTheMethodField) {
  TZipHeader Header;
  Header.CompressionMethod = 264;
  EXPECT_EQ(CompressionOf(Header), 8);
  Header.CompressionMethod = 0xFF00;
  EXPECT_EQ(CompressionOf(Header), 0);
}

// The stream holds all ten bytes but gives at most four per call. ReadChecked does not ask again,
// so a short count is an error even with more data to come.
TEST(ZipRecords, ReadCheckedNeedsTheWholeCountFromOneCall) {
  test::TShortReadStream Stream(TBytes(10, 7), 4);
  uint8_t Buffer[10];
  ExpectError<EZipException>([&] { ReadChecked(Stream, Buffer, 10); }, "Error reading zip file");
  // The failed call may have moved the position, so it is put back before the read that fits into
  // one piece.
  Stream.SetPosition(0);
  ReadChecked(Stream, Buffer, 4);
  EXPECT_EQ(Stream.Position(), 4);
}

TEST(ZipRecords, ReadCheckedFailsWhenTheStreamEndsFirst) {
  TMemoryStream Stream(TBytes(3, 1));
  uint8_t Buffer[4];
  ExpectError<EZipException>([&] { ReadChecked(Stream, Buffer, 4); }, "Error reading zip file");
}

// Null buffers are passed on purpose: with a count of zero there is nothing to copy, so records
// with empty names or comments need no special case in their callers.
TEST(ZipRecords, ZeroCountsAlwaysSucceedWithoutTouchingTheStream) {
  test::TCountingStream Empty;
  ReadChecked(Empty, nullptr, 0);
  EXPECT_EQ(Empty.Reads(), 0);
  test::TFullStream Full;
  WriteChecked(Full, nullptr, 0);
}

TEST(ZipRecords, WriteCheckedFailsOnARefusedWrite) {
  test::TFullStream Full;
  const uint8_t Byte = 1;
  ExpectError<EZipException>([&] { WriteChecked(Full, &Byte, 1); }, "Error writing zip file");
}

TEST(ZipRecords, CentralRecordReadAndAppendedAgainIsTheSameBytes) {
  // The explicit length 9 is needed because the extra field contains a zero byte, at which a plain
  // literal would end after three. The second entry has no name, extra field or comment, which
  // covers the zero lengths.
  const test::TRawArchive Archive = test::LayOutArchive(
      {{.Name = "a.txt",
        .Data = BytesOf("abc"),
        .Extra = BytesOf(std::string("\x55\x54\x05\x00\x01\x02\x03\x04\x05", 9)),
        .Comment = "hi"},
       {.Name = "", .Data = {}}});
  const TBytes Directory(Archive.Bytes.begin() + Archive.DirOffset, Archive.Bytes.begin() + Archive.EndOffset);
  TMemoryStream Stream(Directory);
  TBytes Written;
  for (int I = 0; I < 2; ++I) AppendCentralHeader(Written, ReadCentralHeader(Stream));
  EXPECT_EQ(Written, Directory);
  EXPECT_EQ(Stream.Position(), static_cast<int64_t>(Directory.size()));  // the empty name read nothing
}

// Bit 11 wins over the host. Without it, the high byte of MadeBy decides: 3 gives CP_UNIX_BYTES,
// while 0 and 10 give CP_OEM437. Name and comment always get the same tag.
TEST(ZipRecords, NameAndCommentAreTaggedByBit11AndTheHost) {
  struct TCase {
    uint16_t Flag;
    uint16_t MadeBy;
    uint16_t Expected;
  };
  for (const TCase& Case :
       {TCase{0, 0x0014, CP_OEM437}, TCase{FlagUTF8, 0x0014, CP_UTF8}, TCase{0, 0x031E, CP_UNIX_BYTES},
        TCase{FlagUTF8, 0x031E, CP_UTF8}, TCase{0, 0x0A14, CP_OEM437}}) {
    SCOPED_TRACE(Case.MadeBy);
    const test::TRawArchive Archive =
        test::LayOutArchive({{.Name = "n", .Flag = Case.Flag, .Comment = "c", .MadeBy = Case.MadeBy}});
    TMemoryStream Stream(TBytes(Archive.Bytes.begin() + Archive.DirOffset, Archive.Bytes.end()));
    const TZipHeader Header = ReadCentralHeader(Stream);
    EXPECT_EQ(Header.FileName.CodePage, Case.Expected);
    EXPECT_EQ(Header.FileComment.CodePage, Case.Expected);
  }
}

TEST(ZipRecords, ReadingACentralRecordRaisesTheRightMessage) {
  const test::TRawArchive Archive =
      test::LayOutArchive({{.Name = "name.txt", .Extra = BytesOf("xy"), .Comment = "note"}});
  const TBytes Record(Archive.Bytes.begin() + Archive.DirOffset, Archive.Bytes.begin() + Archive.EndOffset);
  struct TCase {
    const char* What;
    size_t Keep;
    const char* Message;
  };
  // The record is 46 fixed bytes, 8 of name, 2 of extra field and 4 of comment, 60 in all. Each
  // Keep value stops inside a different part: 49 in the name, 55 in the extra field, 59 in the
  // comment. Too few bytes for a signature are reported as a wrong signature and not as a read
  // error.
  const TCase Cases[] = {
      {"nothing", 0, "Invalid Zip Central Header signature"},
      {"half a signature", 2, "Invalid Zip Central Header signature"},
      {"fixed part cut", 30, "Error reading zip file"},
      {"name cut", 46 + 3, "Error reading zip file"},
      {"extra field cut", 46 + 8 + 1, "Error reading zip file"},
      {"comment cut", Record.size() - 1, "Error reading zip file"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TMemoryStream Stream(TBytes(Record.begin(), Record.begin() + static_cast<ptrdiff_t>(Case.Keep)));
    ExpectError<EZipException>([&] { ReadCentralHeader(Stream); }, Case.Message);
  }
  // A complete signature of the wrong kind gives the same message as a missing one.
  TMemoryStream Local(BytesOf("PK\3\4"));
  ExpectError<EZipException>([&] { ReadCentralHeader(Local); }, "Invalid Zip Central Header signature");
}

// The length fields, not the sizes of the byte members, decide how much is written. A length of 3
// over a name of 2 bytes would read past its end, so it is refused.
TEST(ZipRecords, AppendingRefusesALengthBeyondItsMember) {
  TZipHeader Header;
  Header.FileNameLength = 3;
  Header.FileName.Bytes = BytesOf("ab");
  TBytes Block;
  ExpectError<EArgumentOutOfRange>([&] { AppendCentralHeader(Block, Header); }, "Argument out of range");
}

// The opposite mismatch is allowed: a length of 1 over three bytes writes just the "a", 47 bytes
// with the fixed part.
TEST(ZipRecords, AppendingWritesNoMoreThanTheLengthFieldsSay) {
  TZipHeader Header;
  Header.FileNameLength = 1;
  Header.FileName.Bytes = BytesOf("abc");
  TBytes Block;
  AppendCentralHeader(Block, Header);
  EXPECT_EQ(Block.size(), 46u + 1u);
  EXPECT_EQ(Block.back(), 'a');
}

}  // namespace
}  // namespace corvane
