/*
 * Checks what TZipFile reports and accepts about its entry list, names, comments and UTF-8
 * setting. The tests lay out a small archive in memory, open it through a TMemoryStream and
 * compare decoded text with the raw bytes behind it. Calls are also made while the object is
 * closed or in the wrong mode, to pin down which check answers first. Several tests close the
 * archive and open the same stream again, so that they see what was stored and not just what the
 * object remembered.
 */
#include <gtest/gtest.h>

#include <functional>

#include "archive/ZipFile.hpp"
#include "archive/format/ZipRecords.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/ExpectError.hpp"

namespace corvane {
namespace {

using test::BuildArchive;
using test::BytesOf;
using test::ExpectError;

struct TNamedCall {
  const char* What;
  std::function<void(TZipFile&)> Call;
};

// Each getter that needs an open archive, with a name for the failure trace. The indexed ones pass
// 0, which a closed object cannot hold either, so the expected message also shows that the open
// check comes before the range check.
const TNamedCall EntryReads[] = {
    {"FileCount", [](TZipFile& Z) { Z.FileCount(); }},
    {"FileNames", [](TZipFile& Z) { Z.FileNames(); }},
    {"FileInfos", [](TZipFile& Z) { Z.FileInfos(); }},
    {"SharedFileInfos", [](TZipFile& Z) { Z.SharedFileInfos(); }},
    {"GetFileName", [](TZipFile& Z) { Z.GetFileName(0); }},
    {"GetFileInfo", [](TZipFile& Z) { Z.GetFileInfo(0); }},
    {"GetFileComment", [](TZipFile& Z) { Z.GetFileComment(0); }},
};

TEST(ZipFileProperties, EntryPropertiesNeedAnOpenArchive) {
  TZipFile Zip;
  for (const TNamedCall& Case : EntryReads) {
    SCOPED_TRACE(Case.What);
    ExpectError<EZipException>([&] { Case.Call(Zip); }, "File must be open");
  }
}

// With one entry, 0 is the sole valid index, and -1 and 1 are its nearest neighbours on both
// sides. The archive is opened for writing so that SetFileComment gets past its mode check and
// fails on the index.
TEST(ZipFileProperties, AnIndexOutsideTheListIsOutOfRange) {
  TMemoryStream Stream(BuildArchive({{.Name = "a"}}));
  TZipFile Zip;
  Zip.Open(Stream, zmReadWrite);
  for (const int Index : {-1, 1}) {
    SCOPED_TRACE(Index);
    ExpectError<EArgumentOutOfRange>([&] { Zip.GetFileName(Index); }, "Argument out of range");
    ExpectError<EArgumentOutOfRange>([&] { Zip.GetFileInfo(Index); }, "Argument out of range");
    ExpectError<EArgumentOutOfRange>([&] { Zip.GetFileComment(Index); }, "Argument out of range");
    ExpectError<EArgumentOutOfRange>([&] { Zip.SetFileComment(Index, u"x"); }, "Argument out of range");
  }
}

// Closed and read-only give the same message. The getter at the end shows that the refused call
// left the comment empty.
TEST(ZipFileProperties, SetFileCommentNeedsAWritableArchive) {
  TMemoryStream Stream(BuildArchive({{.Name = "a"}}));
  TZipFile Zip;
  ExpectError<EZipException>([&] { Zip.SetFileComment(0, u"x"); }, "File must be open for writing");
  Zip.Open(Stream, zmRead);
  ExpectError<EZipException>([&] { Zip.SetFileComment(0, u"x"); }, "File must be open for writing");
  EXPECT_EQ(Zip.GetFileComment(0), u"");
}

// Bit 11 decides first and means UTF-8. Without it the high byte of MadeBy picks the system:
// 0x031E has 3 there and is read as UTF-8, while 0x0014 and 0x0B14 fall back to code page 437. So
// the bytes C3 A9 give é in the first case and the two characters ├⌐ in the second. A byte that is
// no valid UTF-8 under 0x031E becomes 0xDC00 plus its value, so E9 turns into DCE9 and is not
// lost.
TEST(ZipFileProperties, NamesDecodeByTheirOwnFlag) {
  struct TCase {
    std::string Stored;
    uint16_t Flag;
    uint16_t MadeBy;
    std::u16string Name;
  };
  // Made on Unix without bit 11: the bytes as that system keeps names, UTF-8 where they are.
  const TCase Cases[] = {
      {"caf\xC3\xA9", FlagUTF8, 0x0014, u"café"},
      {"caf\xC3\xA9", 0, 0x0014, u"caf├⌐"},
      {"caf\x82", 0, 0x0014, u"café"},
      {"\xE2\x82\xAC", FlagUTF8, 0x0014, u"€"},
      {"caf\xC3\xA9", 0, 0x031E, u"café"},
      {"caf\xE9", 0, 0x031E, u"caf\xDCE9"},
      {"caf\xC3\xA9", 0, 0x0B14, u"caf├⌐"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Stored);
    TMemoryStream Stream(
        BuildArchive({{.Name = Case.Stored, .Flag = Case.Flag, .Comment = Case.Stored, .MadeBy = Case.MadeBy}}));
    TZipFile Zip;
    Zip.Open(Stream, zmRead);
    EXPECT_EQ(Zip.GetFileName(0), Case.Name);
    EXPECT_EQ(Zip.GetFileComment(0), Case.Name);  // the comment shares the name's code page
    // Decoding must not touch the stored form: the header still holds the original bytes, even
    // where the text shown is quite different.
    EXPECT_EQ(Zip.GetFileInfo(0).FileName.Bytes, BytesOf(Case.Stored));
  }
}

// Entries 1 and 2 both decode to "café", one from the byte 82 in code page 437 and one from C3 A9
// in UTF-8. The search compares the decoded text, so it finds the earlier one at 1. Case and slash
// direction both count.
TEST(ZipFileProperties, IndexOfComparesDecodedNamesExactly) {
  TMemoryStream Stream(BuildArchive({{.Name = "dir/file.txt"},
                                     {.Name = "caf\x82", .MadeBy = 0x0014},
                                     {.Name = "caf\xC3\xA9", .Flag = FlagUTF8},
                                     {.Name = "dir/file.txt"}}));
  TZipFile Zip;
  EXPECT_EQ(Zip.IndexOf(u"dir/file.txt"), -1);  // closed
  Zip.Open(Stream, zmRead);
  EXPECT_EQ(Zip.IndexOf(u"dir/file.txt"), 0);  // the first of two
  EXPECT_EQ(Zip.IndexOf(u"DIR/FILE.TXT"), -1);
  EXPECT_EQ(Zip.IndexOf(u"dir\\file.txt"), -1);
  EXPECT_EQ(Zip.IndexOf(u"café"), 1);
  EXPECT_EQ(Zip.IndexOf(u"missing"), -1);
}

TEST(ZipFileProperties, AnEntryCommentIsStoredByTheEntrysOwnFlag) {
  TMemoryStream Stream(BuildArchive({{.Name = "utf8", .Flag = FlagUTF8}, {.Name = "oem", .MadeBy = 0x0014}}));
  TZipFile Zip;
  Zip.Open(Stream, zmReadWrite);
  // The second entry lacks bit 11, so the setting of the whole archive is off. That makes the next
  // steps meaningful: entry 0 must still be encoded as UTF-8 because its own flag says so.
  ASSERT_FALSE(Zip.UTF8Support());
  Zip.SetFileComment(0, u"ñ");
  Zip.SetFileComment(1, u"ñ");
  EXPECT_EQ(Zip.GetFileInfo(0).FileComment.Bytes, BytesOf("\xC3\xB1"));
  EXPECT_EQ(Zip.GetFileInfo(1).FileComment.Bytes, BytesOf("\xA4"));
  EXPECT_EQ(Zip.GetFileInfo(0).FileCommentLength, 2);
  EXPECT_EQ(Zip.GetFileInfo(0).Flag, FlagUTF8);
  Zip.Close();

  // Reading the stream afresh proves that each comment was written in the encoding its entry's
  // flag announces, since a mismatch would decode to other characters.
  Zip.Open(Stream, zmRead);
  EXPECT_EQ(Zip.GetFileComment(0), u"ñ");
  EXPECT_EQ(Zip.GetFileComment(1), u"ñ");
}

// The length field has 16 bits, so 65535 bytes is the limit. The 70000 one-byte letters are cut to
// exactly that. Each é takes two bytes in UTF-8, so 40000 of them need 80000. A cut at 65535 would
// split the last one, so 32767 whole characters in 65534 bytes remain.
TEST(ZipFileProperties, AnEntryCommentIsCutToWhatItsLengthFieldHolds) {
  TMemoryStream Stream(BuildArchive({{.Name = "oem"}, {.Name = "utf8", .Flag = FlagUTF8}}));
  TZipFile Zip;
  Zip.Open(Stream, zmReadWrite);
  Zip.SetFileComment(0, std::u16string(70000, u'a'));
  Zip.SetFileComment(1, std::u16string(40000, u'é'));
  EXPECT_EQ(Zip.GetFileInfo(0).FileCommentLength, 65535);
  EXPECT_EQ(Zip.GetFileComment(0), std::u16string(65535, u'a'));
  EXPECT_EQ(Zip.GetFileInfo(1).FileCommentLength, 65534);  // never half a character
  EXPECT_EQ(Zip.GetFileComment(1), std::u16string(32767, u'é'));
  Zip.Close();
  Zip.Open(Stream, zmRead);
  EXPECT_EQ(Zip.GetFileComment(1), std::u16string(32767, u'é'));
}

// The setter checks in a fixed order: an unchanged value returns at once, then the mode must allow
// writing, then the list must be empty. Both prepared archives carry bit 11 on their entry so that
// opening them keeps the setting true. Otherwise passing false would be no change and would raise
// nothing.
TEST(ZipFileProperties, Utf8SupportChangesOnlyOnAnEmptyWritableArchive) {
  TMemoryStream ReadOnly(BuildArchive({{.Name = "a", .Flag = FlagUTF8}}));
  TMemoryStream WithEntries(BuildArchive({{.Name = "a", .Flag = FlagUTF8}}));
  TMemoryStream Fresh;
  TZipFile Zip;
  Zip.SetUTF8Support(true);  // the same value: no check at all
  ExpectError<EZipException>([&] { Zip.SetUTF8Support(false); }, "File must be open for writing");

  Zip.Open(ReadOnly, zmRead);
  ExpectError<EZipException>([&] { Zip.SetUTF8Support(false); }, "File must be open for writing");

  Zip.Open(WithEntries, zmReadWrite);
  ExpectError<EZipException>([&] { Zip.SetUTF8Support(false); }, "Zip file must be empty");
  EXPECT_TRUE(Zip.UTF8Support());

  Zip.Open(Fresh, zmWrite);
  Zip.SetUTF8Support(false);
  EXPECT_FALSE(Zip.UTF8Support());
  // One added entry is enough to lock the setting. The value asked for next differs from the
  // current one, so the call reaches the emptiness check.
  Zip.Add(BytesOf("x"), u"a", 0);
  ExpectError<EZipException>([&] { Zip.SetUTF8Support(true); }, "Zip file must be empty");
}

// The setting belongs to the TZipFile object and survives from one Open to the next. Code that
// reuses an object after a mixed archive must therefore set it again before adding names meant to
// be UTF-8.
TEST(ZipFileProperties, OneEntryWithoutBit11TurnsUtf8SupportOffForGood) {
  TMemoryStream Mixed(BuildArchive({{.Name = "a", .Flag = FlagUTF8}, {.Name = "b"}}));
  TMemoryStream AllUtf8(BuildArchive({{.Name = "a", .Flag = FlagUTF8}}));
  TMemoryStream Fresh;
  TZipFile Zip;
  Zip.Open(AllUtf8, zmRead);
  EXPECT_TRUE(Zip.UTF8Support());
  Zip.Open(Mixed, zmRead);
  EXPECT_FALSE(Zip.UTF8Support());
  Zip.Open(AllUtf8, zmRead);
  EXPECT_FALSE(Zip.UTF8Support());  // nothing sets it back but the setter

  // The setting left over from the mixed archive governs new entries: ñ is stored as the single
  // byte A4 and without bit 11.
  Zip.Open(Fresh, zmWrite);
  Zip.Add(BytesOf("x"), u"ñ", 0);
  EXPECT_EQ(Zip.GetFileInfo(0).FileName.Bytes, BytesOf("\xA4"));
  EXPECT_EQ(Zip.GetFileInfo(0).Flag & FlagUTF8, 0);
  Zip.Close();
  // Opening for writing starts with an empty list although the stream already holds an archive, so
  // the setter is allowed here and index 0 is the new entry.
  Zip.Open(Fresh, zmWrite);
  Zip.SetUTF8Support(true);
  Zip.Add(BytesOf("x"), u"ñ", 0);
  EXPECT_EQ(Zip.GetFileInfo(0).FileName.Bytes, BytesOf("\xC3\xB1"));
}

// Nothing is opened here. The archive comment and the UTF-8 setting live in the object itself, so
// neither needs a stream.
TEST(ZipFileProperties, CommentAndUtf8SupportReadInAnyMode) {
  TZipFile Zip;
  Zip.SetComment(u"any");
  EXPECT_EQ(Zip.Comment(), u"any");
  EXPECT_TRUE(Zip.UTF8Support());
  EXPECT_EQ(Zip.Mode(), zmClosed);
}

// Edits to a returned list or header must stay with the caller. If they reached the object, the
// first name would read "changed" and the CRC of entry 1 would be 1.
TEST(ZipFileProperties, ReadingPropertiesLeavesTheListAlone) {
  TMemoryStream Stream(BuildArchive({{.Name = "a"}, {.Name = "b"}}));
  TZipFile Zip;
  Zip.Open(Stream, zmReadWrite);
  std::vector<TZipHeader> Infos = Zip.FileInfos();
  Infos[0].FileName.Bytes = BytesOf("changed");
  TZipHeader Info = Zip.GetFileInfo(1);
  Info.CRC32 = 1;
  EXPECT_EQ(Zip.FileNames(), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_NE(Zip.GetFileInfo(1).CRC32, 1u);
}

// The shared pointer keeps the list alive after Close. The copy is taken beforehand as the
// yardstick: if Close emptied the list in place, the shared one would no longer equal it.
TEST(ZipFileProperties, TheSharedListIsTheListAndOutlivesClose) {
  TMemoryStream Stream(BuildArchive({{.Name = "a"}, {.Name = "b"}}));
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  const std::vector<TZipHeader> Copy = Zip.FileInfos();
  const std::shared_ptr<const std::vector<TZipHeader>> Shared = Zip.SharedFileInfos();
  Zip.Close();
  EXPECT_EQ(*Shared, Copy);
}

}  // namespace
}  // namespace corvane
