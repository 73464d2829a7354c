// Reading entries: the entry stream with its local header, and whole entries into bytes.
#include <gtest/gtest.h>

#include "archive/ZStream.hpp"
#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Streams.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

// The entry's central and local headers get different names, so the expectations show that Read
// fills Local from the header in front of the data and not from the directory. The entry stands
// second, behind "first", so its true offset is not 0.
TEST(ReadStream, GivesTheLocalHeaderAndADecompressingStream) {
  const TBytes Plain = MixedData(30000);
  TRawEntry Entry = RawEntry("central.txt", Plain, 8);
  // The local name is six bytes: l, 0x82, a dot and txt. Code page 437 reads 0x82 as é, while the
  // byte alone is not valid UTF-8.
  Entry.LocalName = "l\x82.txt";  // code page 437, as MS-DOS gives it
  Entry.LocalExtra = {1, 2, 3, 4, 5};
  Entry.MadeBy = 0x0014;
  TOpenArchive Archive(BuildArchive({RawEntry("first", BytesOf("1"), 0), Entry}));

  std::unique_ptr<TStream> Stream;
  TZipHeader Local;
  // These values are planted before the call. They would survive if Read assigned just the fields
  // it finds in a local header, so the checks below show that the whole of Local is replaced.
  Local.FileComment = {BytesOf("stale"), CP_UTF8};
  Local.MadeByVersion = 99;
  Archive.Zip.Read(1, Stream, Local);
  ASSERT_NE(Stream, nullptr);
  EXPECT_EQ(Local.FileName.Text(), u"lé.txt");
  EXPECT_EQ(Local.FileName.CodePage, CP_OEM437);
  // The length counts the stored bytes of the local name, 6, and not the 11 of "central.txt".
  EXPECT_EQ(Local.FileNameLength, 6);
  EXPECT_EQ(Local.ExtraField, (TBytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(Local.CompressionMethod, 8);
  EXPECT_EQ(Local.CRC32, Crc32Of(Plain));
  EXPECT_EQ(Local.ModifiedDateTime, 0x3F216000u);
  // The entry was given 0x0014 for this field, so 0 rules out both the stale 99 and a value
  // borrowed from the central record.
  EXPECT_EQ(Local.MadeByVersion, 0) << "fields a local header lacks stay empty";
  EXPECT_TRUE(Local.FileComment.Bytes.empty());
  // Zero here means an unfilled field. The entry really begins behind "first", but a local header
  // does not record its own position.
  EXPECT_EQ(Local.LocalHeaderOffset, 0u);
  // The data starts 30 + 6 + 5 = 41 bytes into the entry, after the fixed header, the name and the
  // extra field.
  EXPECT_EQ(ReadToEnd(*Stream), Plain) << "the data begins after the local header's own name and extra field";
}

// Bit 11 of the flags, 0x0800, marks a name as UTF-8. With it the bytes C3 A9 are the single
// letter é; under code page 437 they would be two characters.
TEST(ReadStream, LocalNameTagFollowsTheLocalFlag) {
  TRawEntry Entry = RawEntry("n", BytesOf("x"), 0);
  Entry.LocalName = "caf\xC3\xA9";
  Entry.LocalFlag = 0x0800;
  TOpenArchive Archive(BuildArchive({Entry}));
  std::unique_ptr<TStream> Stream;
  TZipHeader Local;
  // The lookup goes by the central name "n", although the name that comes back in Local is the
  // local one.
  Archive.Zip.Read(u"n", Stream, Local);
  EXPECT_EQ(Local.FileName.CodePage, CP_UTF8);
  EXPECT_EQ(Local.FileName.Text(), u"café");
}

// The data is deflated as method 8 and just the number in the header is changed. 0x0108 has the
// low byte 0x08, so the deflate decompressor must still be chosen.
TEST(ReadStream, MethodIsLookedUpByTheCentralHeaderLowByte) {
  const TBytes Plain = MixedData(2000);
  TRawEntry Entry = RawEntry("x", Plain, 8);
  Entry.Method = 0x0108;
  TOpenArchive Archive(BuildArchive({Entry}));
  EXPECT_EQ(Archive.ReadBytes(0), Plain);
}

TEST(ReadChecks, EveryReadNeedsAReadableMode) {
  const TBytes Bytes = BuildArchive({RawEntry("a", BytesOf("a"), 0)});
  TTempFolder Temp;
  // False leaves Zip closed, true opens it for writing only. Both states must give the same error
  // from every overload.
  for (const bool Writing : {false, true}) {
    SCOPED_TRACE(Writing);
    TMemoryStream Stream(Bytes);
    // Zip is declared after Stream and is therefore destroyed first, while the stream it was
    // opened on still exists.
    TZipFile Zip;
    if (Writing) Zip.Open(Stream, zmWrite);
    std::unique_ptr<TStream> Entry;
    TZipHeader Local;
    TBytes Data;
    const std::string Message = "File must be open for reading";
    ExpectError<EZipException>([&] { Zip.Read(0, Entry, Local); }, Message);
    ExpectError<EZipException>([&] { Zip.Read(u"a", Entry, Local); }, Message);
    ExpectError<EZipException>([&] { Zip.Read(0, Data); }, Message);
    ExpectError<EZipException>([&] { Zip.Read(u"a", Data); }, Message);
    ExpectError<EZipException>([&] { Zip.Extract(0, Temp()); }, Message);
    ExpectError<EZipException>([&] { Zip.Extract(u"a", Temp()); }, Message);
    ExpectError<EZipException>([&] { Zip.ExtractAll(Temp()); }, Message);
  }
  // The refusal has to come before any file is created in the target folder, so the folder stays
  // empty after both rounds.
  EXPECT_TRUE(FilesBelow(Temp.Path()).empty());
}

TEST(ReadChecks, ReadableInReadWriteMode) {
  TOpenArchive Archive(BuildArchive({RawEntry("a", BytesOf("abc"), 8)}), zmReadWrite);
  EXPECT_EQ(Archive.ReadBytes(0), BytesOf("abc"));
}

TEST(ReadChecks, UnknownIndexOrNameIsNotFound) {
  TOpenArchive Archive(BuildArchive({RawEntry("a.txt", BytesOf("a"), 0), RawEntry("b.txt", BytesOf("b"), 0)}));
  TTempFolder Temp;
  const std::string Message = "The specified file was not found";
  // The archive has the indexes 0 and 1, so 2 is the first one past the end and -1 the first one
  // before the start.
  for (const int Index : {-1, 2, 1000}) {
    SCOPED_TRACE(Index);
    std::unique_ptr<TStream> Stream;
    TZipHeader Local;
    TBytes Data;
    ExpectError<EZipException>([&] { Archive.Zip.Read(Index, Stream, Local); }, Message);
    ExpectError<EZipException>([&] { Archive.Zip.Read(Index, Data); }, Message);
    ExpectError<EZipException>([&] { Archive.Zip.Extract(Index, Temp()); }, Message);
  }
  // "A.TXT" differs from the stored "a.txt" in case alone, which pins the lookup as case
  // sensitive. The empty name must fail like any other unknown name.
  for (const std::u16string Name : {u"A.TXT", u"c.txt", u""}) {
    TBytes Data;
    ExpectError<EZipException>([&] { Archive.Zip.Read(Name, Data); }, Message);
    ExpectError<EZipException>([&] { Archive.Zip.Extract(Name, Temp()); }, Message);
  }
  EXPECT_TRUE(FilesBelow(Temp.Path()).empty());
}

TEST(ReadChecks, BadLocalHeaderSignature) {
  const struct {
    const char* Case;
    // Zero stands for two bytes before the end of the archive, a position that is known only once
    // the archive has been built.
    uint32_t Offset;
  } Cases[] = {{"garbage at the offset", 1}, {"fewer than 4 bytes left", 0}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Case);
    // The entry takes 30 header bytes, 1 name byte and 6 stored bytes, 37 in all. The patch below
    // counts on that, so another name or content would move the field.
    TBytes Bytes = BuildArchive({RawEntry("a", BytesOf("abcdef"), 0)});
    // Two bytes remain after this offset, fewer than the four of a signature. Offset 1 instead
    // lands inside the first local header, where four bytes can be read but are the wrong ones.
    const uint32_t Offset = Case.Offset != 0 ? Case.Offset : static_cast<uint32_t>(Bytes.size() - 2);
    // The central record's offset field sits 42 bytes into it; the directory follows 37 bytes of entry.
    const size_t Field = 37 + 42;
    // ZIP numbers are little-endian, so offset 1 is written as 01 00 00 00.
    for (int I = 0; I < 4; ++I) Bytes[Field + I] = static_cast<uint8_t>(Offset >> (8 * I));
    TOpenArchive Archive(Bytes);
    TTempFolder Temp;
    TBytes Data;
    ExpectError<EZipException>([&] { Archive.Zip.Read(0, Data); }, "Invalid Zip Local Header signature");
    ExpectError<EZipException>([&] { Archive.Zip.Extract(0, Temp()); }, "Invalid Zip Local Header signature");
    EXPECT_TRUE(FilesBelow(Temp.Path()).empty());
  }
}

// The entry is built as stored and then relabelled 77. Opening the archive still succeeds; the
// method matters only when the entry itself is read, extracted or tested.
TEST(ReadChecks, AnUnregisteredMethodIsNamedWithItsEntry) {
  TRawEntry Entry = RawEntry("b.odd", BytesOf("data"), 0);
  Entry.Method = 77;
  TOpenArchive Archive(BuildArchive({Entry}));
  TTempFolder Temp;
  TBytes Data;
  const std::string Message = "Unsupported compression method 77 (Unknown) in entry b.odd";
  ExpectError<EZipException>([&] { Archive.Zip.Read(0, Data); }, Message);
  ExpectError<EZipException>([&] { Archive.Zip.Extract(0, Temp()); }, Message);
  // The text expected from Test begins in lower case and leaves out the entry name, so it cannot
  // share Message.
  ExpectError<EZipException>([&] { Archive.Zip.Test(0); }, "unsupported compression method 77 (Unknown)");
  EXPECT_TRUE(FilesBelow(Temp.Path()).empty());
}

// Bit 3 means that the CRC and sizes follow the data in a descriptor. Deflated data marks its own
// end, but stored data does not, so there the size in the central directory has to say where the
// entry stops.
TEST(ReadBytes, EntriesOfEveryShape) {
  const TBytes Plain4096 = MixedData(4096);
  const TBytes Plain = MixedData(100000);
  const struct {
    const char* Case;
    TRawEntry Entry;
    TBytes Expected;
  } Cases[] = {
      {"empty stored", RawEntry("e", {}, 0), {}},
      {"empty deflated", RawEntry("e", {}, 8), {}},
      {"stored", RawEntry("e", Plain, 0), Plain},
      {"deflated", RawEntry("e", Plain, 8), Plain},
      {"4096 bytes deflated with bit 3", RawDescriptorEntry("e", Plain4096, 8), Plain4096},
      {"deflated with bit 3", RawDescriptorEntry("e", Plain, 8), Plain},
      {"stored with bit 3, ends at its central size", RawDescriptorEntry("e", Plain, 0), Plain},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Case);
    // The second entry puts foreign bytes right behind the first, so a read that runs past its end
    // would pick them up instead of meeting the end of the stream.
    TOpenArchive Archive(BuildArchive({Case.Entry, RawEntry("next", BytesOf("following entry"), 0)}));
    EXPECT_EQ(Archive.ReadBytes(0), Case.Expected);
    EXPECT_EQ(Archive.ReadBytes(1), BytesOf("following entry"));
  }
}

// Threads reading one archive at once: each object opened beside the first, on a stream of its
// own, reads every entry and keeps the directory once the first is closed.
TEST(ReadBeside, SharesTheDirectoryOfTheFirst) {
  const TBytes Plain = MixedData(70000);
  const TBytes Bytes = BuildArchive({RawEntry("a.bin", Plain, 8), RawEntry("b.txt", BytesOf("bee"), 0)});
  TMemoryStream First(Bytes);
  TZipFile Main;
  Main.Open(First, zmRead);
  // Each reader works on a stream of its own, because a shared one would have a single position
  // for all. The pointers keep the objects in place while the vectors grow, and Readers, declared
  // last, is destroyed before the streams.
  std::vector<std::unique_ptr<TMemoryStream>> Streams;
  std::vector<std::unique_ptr<TZipFile>> Readers;
  for (int I = 0; I < 3; ++I) {
    Streams.push_back(std::make_unique<TMemoryStream>(Bytes));
    Readers.push_back(std::make_unique<TZipFile>());
    Readers.back()->OpenBeside(*Streams.back(), Main);
  }
  // The first archive is closed before any reader is used, so nothing below can depend on Main
  // still being open.
  Main.Close();
  for (const auto& Reader : Readers) {
    EXPECT_EQ(Reader->Mode(), zmRead);
    EXPECT_EQ(Reader->FileNames(), (std::vector<std::u16string>{u"a.bin", u"b.txt"}));
    TBytes Data;
    Reader->Read(1, Data);
    EXPECT_EQ(Data, BytesOf("bee"));
    // Data still holds "bee" from the read before, so this also shows that a read replaces the
    // content and does not append to it.
    Reader->Read(u"a.bin", Data);
    EXPECT_EQ(Data, Plain);
  }
}

TEST(ReadBeside, NeedsAnArchiveOpenForReadingOnly) {
  TMemoryStream Stream(BuildArchive({RawEntry("a", BytesOf("x"), 0)}));
  TZipFile Closed;
  TZipFile Writable;
  Writable.Open(Stream, zmReadWrite);
  // Closed has no directory to share, and Writable has one that may still change. Both are refused
  // with the same message.
  for (const TZipFile* Other : {&Closed, &Writable}) {
    TMemoryStream Mine;
    TZipFile Reader;
    ExpectError<EZipException>([&] { Reader.OpenBeside(Mine, *Other); }, "File must be open for reading");
    // A refused OpenBeside must not leave the reader half open.
    EXPECT_EQ(Reader.Mode(), zmClosed);
  }
}

// Each row is a damaged or hostile entry named "bad"; Extract gets its own table.
TEST(ReadBytes, DamagedEntriesAreReportedNotReturned) {
  const TBytes Plain = MixedData(5000);
  // The entry is taken by value, so each row damages its own copy and the table can be written as
  // one expression.
  auto With = [](TRawEntry Entry, auto Change) {
    Change(Entry);
    return Entry;
  };
  const struct {
    const char* Case;
    TRawEntry Entry;
    // The wording tells the kinds of damage apart: a flipped CRC bit is a CRC error, while 5000
    // bytes of data against a recorded 10, 4999 or 5001 is a size mismatch.
    std::string Message;
  } Cases[] = {
      {"wrong CRC, deflated", With(RawEntry("bad", Plain, 8), [](TRawEntry& E) { *E.Crc ^= 1; }),
       "CRC error in entry bad"},
      {"wrong CRC, stored", With(RawEntry("bad", Plain, 0), [](TRawEntry& E) { *E.Crc ^= 1; }),
       "CRC error in entry bad"},
      {"inflates beyond its size", With(RawEntry("bad", Plain, 8), [](TRawEntry& E) { E.UncompressedSize = 10; }),
       "Size mismatch in entry bad"},
      {"claims 4 GiB, deflated",
       With(RawEntry("bad", Plain, 8), [](TRawEntry& E) { E.UncompressedSize = 0xFFFFFFFF; }),
       "Error reading zip file"},
      {"claims 4 GiB, stored",
       With(RawEntry("bad", BytesOf("ten bytes!"), 0),
            [](TRawEntry& E) { E.CompressedSize = E.UncompressedSize = 0xFFFFFFFF; }),
       "Error reading zip file"},
      {"stored sizes disagree", With(RawEntry("bad", Plain, 0), [](TRawEntry& E) { E.CompressedSize = 4000; }),
       "Size mismatch in entry bad"},
      {"bit 3, shorter than its size",
       With(RawDescriptorEntry("bad", Plain, 8), [](TRawEntry& E) { *E.UncompressedSize += 1; }),
       "Size mismatch in entry bad"},
      {"bit 3, longer than its size",
       With(RawDescriptorEntry("bad", Plain, 8), [](TRawEntry& E) { *E.UncompressedSize -= 1; }),
       "Size mismatch in entry bad"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Case);
    TOpenArchive Archive(BuildArchive({Case.Entry}));
    // The buffer starts out filled, so the check after the error proves that Read emptied it: the
    // caller gets neither the old content nor part of the damaged entry.
    TBytes Data = BytesOf("previous content");
    ExpectError<EZipException>([&] { Archive.Zip.Read(u"bad", Data); }, Case.Message);
    EXPECT_TRUE(Data.empty());
  }
}

TEST(ReadBytes, CorruptDeflateDataRaisesTheDecompressorError) {
  TRawEntry Entry = RawEntry("bad", MixedData(5000), 8);
  // Deflate reads bits from the low end: in 0xFF bit 0 marks the last block and bits 1 and 2 give
  // the type, 3.
  Entry.Data[0] = 0xFF;  // block type 3 does not exist
  TOpenArchive Archive(BuildArchive({Entry}));
  TBytes Data;
  // The decompressor's own exception type comes through to the caller here, unlike the
  // EZipException of the damage table above.
  ExpectError<EZDecompressionError>([&] { Archive.Zip.Read(0, Data); }, "data error");
}

}  // namespace
}  // namespace corvane::test
