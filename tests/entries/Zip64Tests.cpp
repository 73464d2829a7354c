// Archives past the classic limits: 65,535 entries, 4 GiB entries and offsets, read and written.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// Size zero bytes, read only.
class TZeroStream : public TStream {
public:
  explicit TZeroStream(int64_t Size) : FSize(Size) {}
  // The count is cut to what is left and to 0 beyond the end. With a size of 10 and the position
  // at 8, a request for 4 returns 2.
  int32_t Read(void* Buffer, int32_t Count) override {
    const auto Done = static_cast<int32_t>(std::clamp<int64_t>(FSize - FPosition, 0, Count));
    std::memset(Buffer, 0, static_cast<size_t>(Done));
    FPosition += Done;
    return Done;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  // The position is not checked against the size. A position past the end is harmless because Read
  // clamps to 0 there.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    FPosition = Origin == soBeginning ? Offset : Origin == soCurrent ? FPosition + Offset : FSize + Offset;
    return FPosition;
  }

private:
  int64_t FSize;
  int64_t FPosition = 0;
};

// An archive stream that keeps only the bytes that are not zero, so that gigabytes of zeros cost
// nothing: what is written is laid over what was, in order.
class THoleStream : public TStream {
public:
  // The range is first filled with zeros, then each stored piece is copied over the part it
  // covers. Zeros dropped by Write come back this way.
  int32_t Read(void* Buffer, int32_t Count) override {
    const auto Done = static_cast<int32_t>(std::clamp<int64_t>(FSize - FPosition, 0, Count));
    auto* Target = static_cast<uint8_t*>(Buffer);
    std::memset(Target, 0, static_cast<size_t>(Done));
    // The pieces are walked in the order they were written, so where two overlap the later one
    // wins, as in a real file.
    for (const auto& [At, Bytes] : FPieces) {
      // From and To bound the overlap of piece and request. A piece of 10 bytes at 100 and a read
      // of 20 at 105 give 105 and 110: five bytes, taken from index 5 of the piece and put at the
      // start of the buffer.
      const int64_t From = std::max(At, FPosition);
      const int64_t To = std::min(At + static_cast<int64_t>(Bytes.size()), FPosition + Done);
      if (From < To)
        std::memcpy(Target + (From - FPosition), Bytes.data() + (From - At), static_cast<size_t>(To - From));
    }
    FPosition += Done;
    return Done;
  }
  int32_t Write(const void* Buffer, int32_t Count) override {
    const auto* Source = static_cast<const uint8_t*>(Buffer);
    // A block of zeros may be dropped only where no piece lies. Over an earlier piece it has to be
    // kept, or the old bytes would show through on reading.
    if (std::any_of(Source, Source + Count, [](uint8_t Byte) { return Byte != 0; }) || Overlaps(Count)) {
      FPieces.emplace_back(FPosition, TBytes(Source, Source + Count));
    }
    FPosition += Count;
    // The size grows for dropped zeros too, since they are part of the stream. Writing over
    // earlier bytes leaves it alone.
    FSize = std::max(FSize, FPosition);
    return Count;
  }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    FPosition = Origin == soBeginning ? Offset : Origin == soCurrent ? FPosition + Offset : FSize + Offset;
    return FPosition;
  }

private:
  // Both ranges exclude their end, so neighbours do not overlap: a piece of 10 bytes at 100 and a
  // write at 110 merely touch.
  bool Overlaps(int32_t Count) const {
    return std::any_of(FPieces.begin(), FPieces.end(), [&](const auto& Piece) {
      return Piece.first < FPosition + Count &&
             FPosition < Piece.first + static_cast<int64_t>(Piece.second.size());
    });
  }

  // Start offset and bytes of each kept write, in order of writing and not of offset. Sorting or
  // merging them would break the rule that the last write wins.
  std::vector<std::pair<int64_t, TBytes>> FPieces;
  int64_t FSize = 0;
  int64_t FPosition = 0;
};

// The search covers the whole archive, so entry data containing these four bytes would match as
// well. The test below uses empty entries, which keeps the answer meaningful.
bool HasZip64EndRecord(const TBytes& Archive) {
  const uint8_t Signature[] = {'P', 'K', 6, 6};
  return std::search(Archive.begin(), Archive.end(), std::begin(Signature), std::end(Signature)) != Archive.end();
}

TEST(Zip64, The65536thEntryBringsTheZip64EndRecords) {
  for (const int Count : {65535, 65536}) {  // 0xFFFF itself still fits, as every reader takes it
    SCOPED_TRACE(Count);
    const TBytes Archive = WriteArchive([&](TZipFile& Zip) {
      for (int I = 0; I < Count; ++I) Zip.Add(TBytes{}, u"e" + Utf8ToUtf16(std::to_string(I)), 0);
    });
    EXPECT_EQ(HasZip64EndRecord(Archive), Count > 65535) << "ZIP64 only where the classic record cannot hold it";
    // Without a comment the classic end record is 22 bytes long and holds the total count at byte
    // 10, which is 12 bytes before the end of the archive. For 65536 entries the field holds
    // 0xFFFF.
    EXPECT_EQ(U16At(Archive, Archive.size() - 12), std::min(Count, 0xFFFF)) << "the classic count, or its escape";
    TMemoryStream Stream(Archive);
    TZipFile Zip;
    Zip.Open(Stream, zmRead);
    EXPECT_EQ(Zip.FileCount(), Count);
    // The last name is checked because it is reached only if the directory was read to its end.
    EXPECT_EQ(Zip.GetFileName(Count - 1), u"e" + Utf8ToUtf16(std::to_string(Count - 1)));
    Zip.TestAll();
  }
}

TEST(Zip64, EntriesOf4GiBAndMoreKeepTheirTrueSizes) {
  // 0xFFFFFFFF fits in 32 bits but is the very value that sends a reader to the ZIP64 field, so it
  // needs that field too. The second size would be cut to 1 in 32 bits.
  for (const int64_t Size : {int64_t{0xFFFFFFFF}, (int64_t{1} << 32) + 1}) {
    SCOPED_TRACE(Size);
    THoleStream Archive;
    {
      // The writer lives in a block of its own, so it is closed and destroyed before the same
      // stream is opened for reading.
      TZipFile Zip;
      Zip.Open(Archive, zmWrite);
      TZeroStream Zeros(Size);
      Zip.Add(Zeros, u"zeros", 0);
      Zip.Add(BytesOf("after"), u"after.txt", 0);
      Zip.Close();
    }
    Archive.SetPosition(0);
    TZipFile Zip;
    Zip.Open(Archive, zmRead);
    const TZipHeader Entry = Zip.GetFileInfo(0);
    EXPECT_EQ(Entry.UncompressedSize, static_cast<uint64_t>(Size));
    EXPECT_EQ(Entry.CompressedSize, static_cast<uint64_t>(Size));
    // 45 stands for version 4.5 of the format, the one that brought ZIP64.
    EXPECT_EQ(Entry.RequiredVersion, 45);
    // The second entry starts after the first one's fixed header of 30 bytes, the 5 of "zeros", a
    // ZIP64 extra field of 20 and the data. The 20 are a 4-byte field header and two 8-byte sizes.
    EXPECT_EQ(Zip.GetFileInfo(1).LocalHeaderOffset, static_cast<uint64_t>(30 + 5 + 20 + Size));
    std::unique_ptr<TStream> Stream;
    TZipHeader Local;
    Zip.Read(0, Stream, Local);
    EXPECT_EQ(Local.UncompressedSize, static_cast<uint64_t>(Size)) << "the local header's ZIP64 field";
    Stream.reset();
    Zip.Test(0);
    TBytes After;
    Zip.Read(1, After);
    EXPECT_EQ(After, BytesOf("after"));
  }
}

// An archive whose directory starts just below 4 GiB, as a sparse file: the entries added to it
// begin, and its directory lies, past 4 GiB, and peers read it as the engine does (7-Zip takes
// gigabytes of zeros before the first entry for no archive at all).
TEST(Zip64, OffsetsPast4GiBGoIntoZip64Fields) {
  TTempFolder Temp;
  // This is 256 bytes below 4 GiB. The first entry needs at least 30 + 5 + 300 = 335 bytes, so it
  // starts below the limit and pushes the second one past it.
  constexpr uint32_t Start = 0xFFFFFF00;
  {
    std::ofstream Out(Temp.Path("big.zip"), std::ios::binary);
    // Seeking past the end before writing leaves a hole, which file systems with sparse files do
    // not store.
    Out.seekp(Start);
    const TBytes End = {0x50, 0x4B, 0x05, 0x06,  // no entries, a directory of 0 bytes at Start
                        0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0, 0};
    Out.write(reinterpret_cast<const char*>(End.data()), static_cast<std::streamsize>(End.size()));
  }
  const TBytes First = MixedData(300);
  const TBytes Second = MixedData(5000, 2);
  {
    TZipFile Zip;
    Zip.Open(Temp("big.zip"), zmReadWrite);
    Zip.Add(First, u"first", 0);
    Zip.Add(Second, u"second", 8);
    Zip.Close();
  }
  TZipFile Zip;
  Zip.Open(Temp("big.zip"), zmRead);
  // The new entry takes the place of the empty directory, so it begins exactly at Start and its
  // offset still fits in 32 bits.
  EXPECT_EQ(Zip.GetFileInfo(0).LocalHeaderOffset, Start);
  EXPECT_GT(Zip.GetFileInfo(1).LocalHeaderOffset, 0xFFFFFFFFu);
  TBytes Data;
  Zip.Read(1, Data);
  EXPECT_EQ(Data, Second);
  Zip.TestAll();
  Zip.Close();

  const std::string Archive = Temp.Path("big.zip").string();
  // Other ZIP readers check the file as well, since an engine that wrote and read the same mistake
  // would agree with itself. Both unzip and python3 have to be installed.
  const TProcessResult Unzip = RunProcess({"unzip", "-tq", Archive});
  EXPECT_EQ(Unzip.ExitCode, 0) << Describe(Unzip);
  const TProcessResult Python = RunProcess({"python3", "-c",
                                            "import zipfile, sys; z = zipfile.ZipFile(sys.argv[1]); assert "
                                            "z.testzip() is None and len(z.namelist()) == 2",
                                            Archive});
  EXPECT_EQ(Python.ExitCode, 0) << Describe(Python);
}

// A stub before an archive whose offsets were not adjusted to it, as a self-extractor has.
TEST(Zip64, BytesBeforeTheArchiveShiftEveryOffset) {
  const TBytes Archive =
      BuildArchive({RawEntry("a.txt", BytesOf("alpha"), 8), RawEntry("b.txt", BytesOf("beta"), 0)});
  TMemoryStream Stream(TBytes(4096, 'S'));
  // The archive is appended behind the 4096 stub bytes, so its first entry is recorded at offset 0
  // but lies at 4096.
  Stream.Seek(0, soEnd);
  Stream.WriteBuffer(Archive.data(), static_cast<int64_t>(Archive.size()));
  Stream.SetPosition(0);
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  EXPECT_EQ(Zip.FileCount(), 2);
  TBytes Data;
  Zip.Read(1, Data);
  EXPECT_EQ(Data, BytesOf("beta"));
  Zip.TestAll();
}

TEST(Zip64, HostileZip64RecordsAreRefusedWithoutHugeBuffers) {
  // One entry, then a ZIP64 end record and locator, and a classic end record that escapes all.
  const auto WithZip64End = [](uint64_t Count, uint64_t DirectoryOffset, uint64_t LocatorTarget) {
    // A DirectoryOffset or LocatorTarget of 0 means the correct value, so each case spoils just
    // the field it is about.
    TBytes Bytes = BuildArchive({RawEntry("a", BytesOf("a"), 0)});
    // The classic end record is the last 22 bytes, as the archive has no comment. Its directory
    // offset is read from byte 16 before the record is cut off and rebuilt.
    const size_t EndAt = Bytes.size() - 22;
    const uint32_t Directory = U32At(Bytes, EndAt + 16);
    Bytes.resize(EndAt);
    const auto Put = [&](uint64_t Value, int Width) {
      for (int I = 0; I < Width; ++I) Bytes.push_back(static_cast<uint8_t>(Value >> (8 * I)));
    };
    const size_t Zip64At = Bytes.size();
    // The record is 56 bytes long, and its size field holds 44 because it leaves out the signature
    // and itself, 12 bytes.
    Put(0x06064b50, 4), Put(44, 8), Put(45, 2), Put(45, 2), Put(0, 4), Put(0, 4);
    Put(Count, 8), Put(Count, 8), Put(EndAt - Directory, 8),
        Put(DirectoryOffset == 0 ? Directory : DirectoryOffset, 8);
    Put(0x07064b50, 4), Put(0, 4), Put(LocatorTarget == 0 ? Zip64At : LocatorTarget, 8), Put(1, 4);
    Put(0x06054b50, 4), Put(0, 4), Put(0xFFFF, 2), Put(0xFFFF, 2), Put(0xFFFFFFFF, 4), Put(0xFFFFFFFF, 4),
        Put(0, 2);
    return Bytes;
  };
  {
    // The undamaged form must open first; otherwise the cases below could fail because of a
    // mistake in the fixture.
    TMemoryStream Stream(WithZip64End(1, 0, 0));
    TZipFile Zip;
    Zip.Open(Stream, zmRead);
    EXPECT_EQ(Zip.FileCount(), 1) << "the sound form of the fixture";
  }
  const struct {
    const char* Case;
    TBytes Bytes;
  } Cases[] = {
      {"a count of 2^60", WithZip64End(uint64_t{1} << 60, 0, 0)},
      {"a directory offset past the stream", WithZip64End(1, uint64_t{1} << 62, 0)},
      {"a locator pointing at garbage, no ZIP64 record behind it",
       [&] {
         TBytes Bytes = WithZip64End(1, 0, 3);
         // Counting back over the end record (22), the locator (20) and the ZIP64 record (56)
         // gives the first byte of that record. Spoiling its signature means that a reader which
         // ignores the bad locator and looks just before it finds nothing either.
         Bytes[Bytes.size() - 22 - 20 - 56] = 'X';
         return Bytes;
       }()},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Case);
    TMemoryStream Stream(Case.Bytes);
    TZipFile Zip;
    // The refusal comes from Open itself, before the caller can ask for a count or an entry.
    ExpectError<EZipException>([&] { Zip.Open(Stream, zmRead); }, "Invalid Zip Central Header signature");
  }
}

}  // namespace
}  // namespace corvane::test
