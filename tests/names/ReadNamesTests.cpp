// Names, comments and modification times read from entries as the peers write them.
#include <ctime>

#include "archive/EntryInfo.hpp"
#include "platform/Stream.hpp"
#include "tests/names/NameFixtures.hpp"

namespace corvane::test {
namespace {

// The UTF-8 form of "café-ñ-日本.txt": two bytes for é and for ñ, three for each of the last two
// characters. The same bytes serve several cases. Read as code page 437, one byte gives one
// character, so C3 A9 comes out as "├⌐" instead of "é".
constexpr const char* NonAscii = "caf\xC3\xA9-\xC3\xB1-\xE6\x97\xA5\xE6\x9C\xAC.txt";

// The stream is filled before Open, which reads the archive from it. Callers declare the stream
// ahead of the TZipFile, so that on leaving the test the archive object is destroyed first, while
// its stream still exists.
TZipFile& OpenBytes(TZipFile& Zip, TMemoryStream& Stream, const std::vector<TRawEntry>& Entries) {
  Stream.Bytes() = BuildArchive(Entries);
  Zip.Open(Stream, zmRead);
  return Zip;
}

// MadeBy, Flag and Extra are the three things that can change how the bytes in Stored are read;
// Expected is the resulting name in UTF-16.
struct TNameCase {
  const char* Title;
  uint16_t MadeBy;
  uint16_t Flag;
  std::string Stored;
  TBytes Extra;
  std::u16string Expected;
};

class ReadNames : public ::testing::TestWithParam<TNameCase> {};

TEST_P(ReadNames, AsThePeersReadThem) {
  const TNameCase& Case = GetParam();
  TRawEntry Entry = RawEntry(Case.Stored, BytesOf("x"), 0);
  Entry.MadeBy = Case.MadeBy;
  Entry.Flag = Case.Flag;
  Entry.Extra = Case.Extra;
  TMemoryStream Stream;
  TZipFile Zip;
  OpenBytes(Zip, Stream, {Entry});
  EXPECT_EQ(Zip.GetFileName(0), Case.Expected);
  EXPECT_EQ(Zip.IndexOf(Case.Expected), 0);
  // Decoding must not rewrite the header, not even when a Unicode path field supplied the name.
  EXPECT_EQ(Zip.GetFileInfo(0).FileName.Bytes, BytesOf(Case.Stored)) << "the stored bytes stay as they are";
}

// UTF-8 is expected for entries made on Unix or with flag 0x0800, code page 437 for other MS-DOS
// ones. A byte that is not UTF-8 becomes 0xDC00 plus its value, so E9 gives U+DCE9. A 0x7075 field
// overrides the stored name only if it was built for that name, is whole and holds UTF-8. The
// literal of UnixFolder is split because the escape \xAD would otherwise take in the following "a"
// as a third hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadNames,
    ::testing::Values(
        TNameCase{"UnixUtf8WithoutBit11", MadeOnUnix, 0, NonAscii, {}, u"café-ñ-日本.txt"},
        TNameCase{"UnixFolder",
                  MadeOnUnix,
                  0,
                  "vac\xC3\xAD"
                  "a/",
                  {},
                  u"vacía/"},
        TNameCase{"UnixStrayBytesKept", MadeOnUnix, 0, "caf\xE9.txt", {}, u"caf\xDCE9.txt"},
        TNameCase{"MsDosCodePage437", MadeOnMsDos, 0, NonAscii, {}, u"caf├⌐-├▒-µùÑµ£¼.txt"},
        TNameCase{"Bit11FromMsDos", MadeOnMsDos, 0x0800, NonAscii, {}, u"café-ñ-日本.txt"},
        TNameCase{"UnicodePathMatching", MadeOnMsDos, 0, "caf\x82.txt",
                  UnicodeExtra(0x7075, "caf\x82.txt", "caf\xC3\xA9-\xE6\x97\xA5.txt"), u"café-日.txt"},
        TNameCase{"UnicodePathAfterAnotherBlock", MadeOnMsDos, 0, "a.txt",
                  [] {
                    // The timestamp block goes first, so the path is found only by a reader that
                    // steps over a block of another kind.
                    TBytes Extra = ExtendedTimeExtra(1);
                    const TBytes Path = UnicodeExtra(0x7075, "a.txt", "\xC3\xA4.txt");
                    Extra.insert(Extra.end(), Path.begin(), Path.end());
                    return Extra;
                  }(),
                  u"ä.txt"},
        TNameCase{"UnicodePathOfAnotherName", MadeOnMsDos, 0, "cafe.txt",
                  UnicodeExtra(0x7075, "other", "caf\xC3\xA9.txt"), u"cafe.txt"},
        TNameCase{"UnicodePathNotUtf8", MadeOnMsDos, 0, "cafe.txt", UnicodeExtra(0x7075, "cafe.txt", "caf\xE9"),
                  u"cafe.txt"},
        TNameCase{"UnicodePathCutShort", MadeOnMsDos, 0, "cafe.txt",
                  [] {
                    TBytes Extra = UnicodeExtra(0x7075, "cafe.txt", "caf\xC3\xA9.txt");
                    // Drops the final "txt" of the field's name, so the block ends before the
                    // length it was built with. The stored name must then be used, not the part
                    // that is left.
                    Extra.resize(Extra.size() - 3);
                    return Extra;
                  }(),
                  u"cafe.txt"}),
    [](const auto& Info) { return std::string(Info.param.Title); });

TEST(ReadComments, TheUnicodeCommentFieldStandsForTheStoredComment) {
  // The builder writes no comment, so the field is checked against an empty one.
  TRawEntry Matching = RawEntry("a", BytesOf("x"), 0);
  Matching.Extra = UnicodeExtra(0x6375, "", "\xC3\xB1");
  TRawEntry Stale = RawEntry("b", BytesOf("x"), 0);
  // This field was built for the comment "old", which is not what the entry stores, so its text
  // must not be shown. It is the counterpart of Matching, where both agree.
  Stale.Extra = UnicodeExtra(0x6375, "old", "\xC3\xB1");
  TMemoryStream Stream;
  TZipFile Zip;
  OpenBytes(Zip, Stream, {Matching, Stale});
  EXPECT_EQ(Zip.GetFileComment(0), u"ñ");
  EXPECT_EQ(Zip.GetFileComment(1), u"");
}

// 2023-11-14 22:13:20 UTC, and its NTFS form.
constexpr uint32_t SomeSeconds = 1700000000;
constexpr uint64_t SomeTicks = (uint64_t{SomeSeconds} + 11644473600ull) * 10000000ull + 1234567;

struct TTimeCase {
  const char* Title;
  TBytes Extra;
  std::optional<TFileTime> Expected;  // none: the MS-DOS time of the builder, read as local time
};

class ReadTimes : public ::testing::TestWithParam<TTimeCase> {};

// A case without an expected time falls back to the header's MS-DOS time, converted by the
// machine's own zone, so the table holds in whatever zone the tests run. The local form must agree
// with the instant.
TEST_P(ReadTimes, ComeFromTheBestSourcePresent) {
  TRawEntry Entry = RawEntry("a", BytesOf("x"), 0);
  Entry.Extra = GetParam().Extra;
  TMemoryStream Stream;
  TZipFile Zip;
  OpenBytes(Zip, Stream, {Entry});
  const TZipHeader Header = Zip.GetFileInfo(0);
  // The builder's MS-DOS time: 2011-09-01 12:00:00, local.
  const TFileTime Expected = GetParam().Expected.value_or(FileTimeOfLocal({2011, 9, 1, 12, 0, 0}));
  EXPECT_EQ(ModifiedTimeOf(Header), Expected);
  EXPECT_EQ(ModifiedLocalTime(Header), LocalTimeOf(Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadTimes,
    ::testing::Values(TTimeCase{"MsDosOnly", {}, std::nullopt},
                      TTimeCase{"ExtendedTimestamp", ExtendedTimeExtra(SomeSeconds), TFileTime{SomeSeconds, 0}},
                      TTimeCase{"Ntfs", NtfsExtra(SomeTicks), TFileTime{SomeSeconds, 123456700}},
                      TTimeCase{"BothPreferTheExtendedTimestamp",
                                [] {
                                  // The NTFS time is set 50000000 ticks, or 5 seconds, later, so
                                  // that picking the wrong source shows. It also comes first in
                                  // the extra data, which proves that the choice does not depend
                                  // on the order of the blocks.
                                  TBytes Extra = NtfsExtra(SomeTicks + 50000000);
                                  const TBytes Unix = ExtendedTimeExtra(SomeSeconds);
                                  Extra.insert(Extra.end(), Unix.begin(), Unix.end());
                                  return Extra;
                                }(),
                                TFileTime{SomeSeconds, 0}},
                      TTimeCase{"ExtendedTimestampWithoutModification",
                                [] {
                                  TBytes Extra = ExtendedTimeExtra(SomeSeconds);
                                  // Byte 4 follows the two-byte id and two-byte size and holds the
                                  // flags. Bit 0 announces a modification time and bit 1 an access
                                  // time, so with 2 the seconds that follow must not be taken for
                                  // the modification time.
                                  Extra[4] = 2;  // only an access time
                                  return Extra;
                                }(),
                                std::nullopt}),
    [](const auto& Info) { return std::string(Info.param.Title); });

// A packed value of 0 has month 0 and day 0. The result must be empty, not a date near 1980 that a
// caller would take as real.
TEST(ReadTimes, AnMsDosTimeThatNamesNoDateGivesNone) {
  TZipHeader Header;
  Header.ModifiedDateTime = 0;
  EXPECT_EQ(ModifiedTimeOf(Header), std::nullopt);
}

TEST(ListTimes, TheToolShowsTheExtendedTimestampAsLocalTime) {
  TTempFolder Temp;
  TRawEntry Entry = RawEntry("a.txt", BytesOf("x"), 0);
  Entry.Extra = ExtendedTimeExtra(SomeSeconds);
  WriteFileBytes(Temp.Path("t.zip"), BuildArchive({Entry}));
  const TProcessResult List = RunToolIn(Temp.Path(), "list --tsv t.zip");
  ASSERT_EQ(List.ExitCode, 0) << (List.Out + List.Err);
  // The tool runs as a process of its own and prints local time, so the expected text is made with
  // the C library in this process's zone, not written out as a constant.
  const std::time_t Seconds = SomeSeconds;
  std::tm Local{};
  ::localtime_r(&Seconds, &Local);
  // The text takes 19 characters and a terminating null.
  char Expected[32];
  std::strftime(Expected, sizeof Expected, "%Y-%m-%d %H:%M:%S", &Local);
  // The tabs on both sides make the match cover a whole column, so a longer text that merely
  // contains the time would fail.
  EXPECT_NE((List.Out + List.Err).find(std::string("\t") + Expected + "\t"), std::string::npos)
      << (List.Out + List.Err);
}

}  // namespace
}  // namespace corvane::test

namespace corvane::test {
namespace {

// The byte E9 must be printed as the four characters \xe9, not as a raw byte that would break the
// UTF-8 of the output. The tab after the name shows that nothing follows it in the first column.
TEST(ListNames, AStrayByteIsShownAsItsValue) {
  TTempFolder Temp;
  WriteFileBytes(Temp.Path("t.zip"), BuildArchive({UnixEntry("caf\xE9.txt", "x", 0100644)}));
  const TProcessResult List = RunToolIn(Temp.Path(), "list --tsv t.zip");
  ASSERT_EQ(List.ExitCode, 0) << (List.Out + List.Err);
  EXPECT_TRUE((List.Out + List.Err).starts_with("caf\\xe9.txt\t")) << (List.Out + List.Err);
}

}  // namespace
}  // namespace corvane::test
