/*
 * Checks how the archive comment is encoded, limited in length, written and found again, mostly on
 * archives held in memory. WriteEmptyArchive and ReadComment make the round trip through the
 * engine, while StoredComment looks at the raw bytes, so an encoding error cannot hide behind a
 * matching decoding error. BuildArchive and EndRecordBytes supply comments the engine would not
 * write itself, such as overlong or cut ones. The comment is state of the TZipFile object: it may
 * be set before Open, goes into the stream at Close and outlives both.
 */
#include <gtest/gtest.h>

#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane {
namespace {

using test::BuildArchive;
using test::BytesOf;
using test::ExpectError;

// The stored comment of an archive written here: the bytes behind the end record.
TBytes StoredComment(const TBytes& Archive) { return TBytes(Archive.begin() + 22, Archive.end()); }

// Without entries the end record is the first thing in the stream, which is what lets
// StoredComment skip a fixed 22 bytes.
TBytes WriteEmptyArchive(const std::u16string& Comment, bool UTF8 = true) {
  TMemoryStream Stream;
  TZipFile Zip;
  Zip.SetComment(Comment);
  Zip.Open(Stream, zmWrite);
  // This comes after both SetComment and Open and still decides the encoding, because the comment
  // is turned into bytes no earlier than Close.
  Zip.SetUTF8Support(UTF8);
  Zip.Close();
  return Stream.Bytes();
}

std::u16string ReadComment(const TBytes& Archive) {
  // Declared before Zip so that it is destroyed after it; Zip is still open on this stream when
  // the function returns.
  TMemoryStream Stream(Archive);
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  return Zip.Comment();
}

TEST(ZipFileComment, ACommentSetBeforeOpeningIsWrittenAndReadBack) {
  const TBytes Archive = WriteEmptyArchive(u"Version 2 – ñandú");
  // The literal is split after \xB1 because a hex escape takes in all hex digits that follow, and
  // the a of "and" is one.
  EXPECT_EQ(StoredComment(Archive), BytesOf("Version 2 \xE2\x80\x93 \xC3\xB1"
                                            "and\xC3\xBA"));
  EXPECT_EQ(ReadComment(Archive), u"Version 2 – ñandú");
}

TEST(ZipFileComment, WithoutUtf8SupportTheCommentIsCodePage437) {
  const TBytes Archive = WriteEmptyArchive(u"ñandú", false);
  EXPECT_EQ(StoredComment(Archive), BytesOf("\xA4"
                                            "and\xA3"));
  // Nothing tells the reader which encoding was used. 0xA4 cannot start a UTF-8 character, so the
  // bytes are read as code page 437.
  EXPECT_EQ(ReadComment(Archive), u"ñandú");
}

TEST(ZipFileComment, ReadBytesDecodeAsUtf8OnlyWhenTheyAreValidUtf8) {
  struct TCase {
    std::string Stored;
    std::u16string Text;
  };
  // The end record has no flag for the encoding of its comment, so the bytes themselves must
  // decide. C3 B1 could also be ├▒ in code page 437, but being valid UTF-8 it reads as ñ.
  const TCase Cases[] = {
      {"plain", u"plain"},
      {"\xC3\xB1", u"ñ"},
      {"\xA4\x82", u"ñé"},            // not UTF-8: code page 437
      {"\xC3\xB1\xFF", u"├▒\u00A0"},  // one bad byte makes all of it code page 437
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Stored);
    EXPECT_EQ(ReadComment(BuildArchive({}, Case.Stored)), Case.Text);
  }
}

TEST(ZipFileComment, AnUnchangedCommentIsWrittenBackAsItsOwnBytes) {
  // Not valid UTF-8, and holding bytes no encoding of its text would give back.
  const std::string Stored = "\xFF\xFE odd \x80";
  const TBytes Original = BuildArchive({{.Name = "a", .Data = BytesOf("1")}}, Stored);
  TMemoryStream Stream(Original);
  TZipFile Zip;
  Zip.Open(Stream, zmReadWrite);
  // Setting the text just read must count as no change. Encoded anew as UTF-8, the last byte,
  // 0x80, which code page 437 reads as Ç, would come out as C3 87.
  Zip.SetComment(Zip.Comment());
  Zip.Close();
  EXPECT_EQ(Stream.Bytes(), Original);
}

TEST(ZipFileComment, AShorterCommentCutsTheStreamAfterTheNewEndRecord) {
  const TBytes Original = BuildArchive({{.Name = "a", .Data = BytesOf("1")}}, std::string(500, 'c'));
  TMemoryStream Stream(Original);
  TZipFile Zip;
  Zip.Open(Stream, zmReadWrite);
  Zip.SetComment(u"short");
  Zip.Close();
  // The directory keeps its length, so the end record stays in place and just its comment goes
  // from 500 bytes to 5. Without the cut, 495 old bytes would trail behind it.
  EXPECT_EQ(Stream.Size(), static_cast<int64_t>(Original.size() - 500 + 5));
  EXPECT_EQ(ReadComment(Stream.Bytes()), u"short");
}

TEST(ZipFileComment, AShrunkenArchiveFileIsCutToo) {
  // With a shorter directory the old end record would survive whole behind the new one, and the
  // backward search would find it first.
  test::TTempFolder Temp;
  const TBytes Original =
      BuildArchive({{.Name = "a", .Data = BytesOf("1"), .Comment = std::string(100, 'c')}}, "old");
  test::WriteFileBytes(Temp.Path("a.zip"), Original);
  TZipFile Zip;
  Zip.Open(Temp("a.zip"), zmReadWrite);
  Zip.SetFileComment(0, u"");
  Zip.SetComment(u"new");
  Zip.Close();
  // "old" and "new" are equally long, so the whole difference is the entry's comment. The new end
  // record takes 22 + 3 = 25 bytes and starts 100 earlier, well clear of the old one.
  EXPECT_EQ(test::ReadFileBytes(Temp.Path("a.zip")).size(), Original.size() - 100);
  Zip.Open(Temp("a.zip"), zmRead);
  EXPECT_EQ(Zip.GetFileComment(0), u"");
  EXPECT_EQ(Zip.Comment(), u"new");
}

TEST(ZipFileComment, AWrittenCommentStopsAt65513BytesSoTheArchiveOpensAgain) {
  struct TCase {
    const char* What;
    std::u16string Text;
    size_t StoredBytes;
    size_t KeptUnits;
  };
  // 65513 bytes and the 22 of the end record make 65535. The cut falls between characters: é takes
  // 2 bytes, so 32756 of them fill 65512; 😀 takes 4 bytes and two UTF-16 units, so 16378 of them
  // fill 65512 and keep 32756 units.
  const TCase Cases[] = {
      {"ascii at the limit", std::u16string(65513, u'a'), 65513, 65513},
      {"ascii beyond", std::u16string(70000, u'a'), 65513, 65513},
      {"two-byte characters", std::u16string(40000, u'é'), 65512, 32756},
      {"surrogate pairs",
       [] {
         std::u16string S;
         for (int I = 0; I < 20000; ++I) S += u"😀";
         return S;
       }(),
       65512, 32756},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TMemoryStream Stream;
    TZipFile Zip;
    Zip.SetComment(Case.Text);
    Zip.Open(Stream, zmWrite);
    Zip.Close();
    EXPECT_EQ(StoredComment(Stream.Bytes()).size(), Case.StoredBytes);
    EXPECT_EQ(Zip.Comment(), Case.Text.substr(0, Case.KeptUnits));  // the object keeps the cut text
    EXPECT_EQ(ReadComment(Stream.Bytes()), Zip.Comment());
  }
}

TEST(ZipFileComment, An65513ByteCommentOpensAnd65514DoesNot) {
  EXPECT_EQ(ReadComment(BuildArchive({}, std::string(65513, 'x'))).size(), 65513u);
  // One byte more puts the signature 65536 bytes before the end of the stream, beyond the reach of
  // the backward search.
  TMemoryStream Stream(BuildArchive({}, std::string(65514, 'x')));
  TZipFile Zip;
  ExpectError<EZipException>([&] { Zip.Open(Stream, zmRead); },
                             "Not a zip archive: no end of central directory record found");
}

TEST(ZipFileComment, AnEndRecordInsideTheCommentIsPassedOverForTheRealOne) {
  // The comment holds a whole end record, reaching the end of the stream, that claims an empty
  // directory at offset 0, which does not end where that record begins.
  const std::string Fake = test::TextOf(test::EndRecordBytes(0, 0, 0, 3)) + "xyz";
  TMemoryStream Stream(BuildArchive({{.Name = "a", .Data = BytesOf("1")}}, Fake));
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  EXPECT_EQ(Zip.FileNames(), std::vector<std::u16string>{u"a"});
  EXPECT_EQ(Zip.Comment(), Utf8ToUtf16(Fake));
}

TEST(ZipFileComment, ASignatureWithoutEighteenBytesAfterItIsSkipped) {
  // An end record is 4 bytes of signature and 18 more, so with 17 or fewer behind it this one
  // cannot be whole. The backward search meets it before the real record and has to go on.
  for (size_t After = 0; After < 18; ++After) {
    SCOPED_TRACE(After);
    const std::string Comment = "note PK\x05\x06" + std::string(After, 'z');
    TMemoryStream Stream(BuildArchive({{.Name = "a", .Data = BytesOf("1")}}, Comment));
    TZipFile Zip;
    Zip.Open(Stream, zmRead);
    EXPECT_EQ(Zip.FileCount(), 1);
    EXPECT_EQ(Zip.Comment(), Utf8ToUtf16(Comment));
  }
}

TEST(ZipFileComment, ACommentCutShortByTheStreamKeepsTheBytesThatAreThere) {
  // The record claims a comment of 100 bytes and 4 follow; Open must accept this and not treat it
  // as a failed read.
  TBytes Archive = test::EndRecordBytes(0, 0, 0, 100);
  Archive.insert(Archive.end(), {'o', 'n', 'l', 'y'});
  EXPECT_EQ(ReadComment(Archive), u"only");
}

TEST(ZipFileComment, TheCommentBelongsToTheObjectNotToOneArchive) {
  TMemoryStream Read(BuildArchive({}, "from before"));
  TMemoryStream Written;
  TZipFile Zip;
  Zip.Open(Read, zmRead);
  // Opened without a Close in between, and for writing, where there is no old comment to load; the
  // one from the first archive must stay and be written.
  Zip.Open(Written, zmWrite);
  EXPECT_EQ(Zip.Comment(), u"from before");
  Zip.Close();
  EXPECT_EQ(Zip.Comment(), u"from before");
  EXPECT_EQ(ReadComment(Written.Bytes()), u"from before");
}

}  // namespace
}  // namespace corvane
