/*
 * Checks the table that maps a compression method number to a pair of stream constructors, one to
 * compress and one to decompress. Tests replace the pair for method 8 with their own and watch
 * when it is called, either through a whole archive or by calling the constructors directly. The
 * table is shared by all TZipFile objects, so a fixture restores the built-in pair after each
 * test. The rest covers the method names and the stored stream, which hands calls straight to the
 * archive stream.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "archive/ZStream.hpp"
#include "archive/ZipFile.hpp"
#include "archive/format/ZipRecords.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Streams.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane {
namespace {

using test::BytesOf;
using test::ExpectError;

// Puts the built-in pair for 8 back, whatever a test registered.
class ZipRegistry : public ::testing::Test {
protected:
  // Runs after a failed assertion too. Some tests register lambdas that refer to their own local
  // variables, so those handlers must be gone before a later test uses method 8.
  void TearDown() override { TZipFile::RegisterCompressionHandler(8, FDeflate.first, FDeflate.second); }
  // Initialized when the fixture is built, before the test body runs, so it holds the pair that
  // was in force before the test changed anything.
  const TCompressionHandler FDeflate = TZipFile::CompressionHandler(8);
};

TEST_F(ZipRegistry, HoldsTheBuiltInMethodsOnly) {
  for (int Method = 0; Method < 256; ++Method) {
    SCOPED_TRACE(Method);
    const bool Known = Method == 0 || Method == 8 || Method == 9 || Method == 12 || Method == 14 ||
                       Method == 93 || Method == 95;
    EXPECT_EQ(TZipFile::IsCompressionRegistered(static_cast<TZipCompression>(Method)), Known);
  }
}

// Method 98 has a display name but no handler, so a known name does not mean that an entry can be
// read.
TEST_F(ZipRegistry, AMissingMethodIsAListError) {
  ExpectError<EListError>([] { TZipFile::CompressionHandler(98); }, "Item not found");
}

// Both replacements pass bytes through unchanged, so the data survives the round trip although the
// entry is marked as method 8. One add and one read must call each half exactly once.
TEST_F(ZipRegistry, RegisteringAgainReplacesBothHalves) {
  int Compressions = 0;
  int Decompressions = 0;
  TZipFile::RegisterCompressionHandler(
      8,
      [&](TStream& S, TZipFile&, const TZipHeader&) -> std::unique_ptr<TStream> {
        ++Compressions;
        return std::make_unique<TStoredStream>(S);
      },
      [&](TStream& S, TZipFile&, const TZipHeader&) -> std::unique_ptr<TStream> {
        ++Decompressions;
        return std::make_unique<TStoredStream>(S);
      });

  TMemoryStream Stream;
  TZipFile Zip;
  Zip.Open(Stream, zmWrite);
  Zip.Add(BytesOf("plain"), u"a.txt", 8);
  Zip.Close();
  Stream.SetPosition(0);
  Zip.Open(Stream, zmRead);
  TBytes Data;
  Zip.Read(0, Data);
  EXPECT_EQ(Data, BytesOf("plain"));
  EXPECT_EQ(Compressions, 1);
  EXPECT_EQ(Decompressions, 1);
}

// A caller's pair for 8 takes every add of the method, on the calling thread, one with a level
// too, which it does not see; the built-in pair registered again is the engine's own once more.
TEST_F(ZipRegistry, ACallersDeflateTakesEveryAddAndTheBuiltInPairPutBackIsTheEnginesAgain) {
  test::TTempFolder Temp;
  test::WriteFileBytes(Temp.Path("data"), test::MixedData(200000, 3));
  // Writes the same file into a new archive with up to four threads and returns the archive's
  // bytes, so that two runs can be compared exactly. An empty Level leaves the choice to the
  // engine.
  const auto AddAt = [&](std::optional<int> Level) {
    return test::WriteArchive([&](TZipFile& Zip) {
      TAddItem Item = Zip.FileItem(Temp("data"), u"data");
      Item.Level = Level;
      TAddOptions Options;
      Options.Threads = 4;
      Zip.Add({Item}, Options);
    });
  };
  const TBytes Fastest = AddAt(1);
  const TBytes Default = AddAt(std::nullopt);
  // The rest depends on this difference. If both levels gave equal bytes, nothing below could tell
  // a level that was used from one that was ignored.
  ASSERT_NE(Fastest, Default);

  int Calls = 0;
  TZipFile::RegisterCompressionHandler(
      8,
      [&](TStream& S, TZipFile& Zip, const TZipHeader& Header) {
        ++Calls;
        return FDeflate.first(S, Zip, Header);
      },
      FDeflate.second);
  // Level 1 was asked for, but the handler is given no level and the built-in constructor it calls
  // uses the default one, so the bytes match Default and not Fastest.
  EXPECT_EQ(AddAt(1), Default);
  EXPECT_EQ(Calls, 1);

  // Registering the saved pair is recognized as the built-in one: level 1 takes effect again and
  // the counter stays where it was.
  TZipFile::RegisterCompressionHandler(8, FDeflate.first, FDeflate.second);
  EXPECT_EQ(AddAt(1), Fastest);
  EXPECT_EQ(Calls, 1);
}

TEST_F(ZipRegistry, KeepsARegisteredConstructorsStateAlive) {
  auto Calls = std::make_shared<int>(0);
  TZipFile::RegisterCompressionHandler(
      8,
      [Calls](TStream& S, TZipFile&, const TZipHeader&) -> std::unique_ptr<TStream> {
        ++*Calls;
        return std::make_unique<TStoredStream>(S);
      },
      FDeflate.second);
  const std::weak_ptr<int> Watch = Calls;
  // Drops the test's own reference. The counter now lives only through the copy inside the
  // registered function, and the weak pointer watches it without keeping it alive.
  Calls.reset();
  EXPECT_FALSE(Watch.expired());
  TMemoryStream Stream;
  TZipFile Zip;
  TZipHeader Header;
  TZipFile::CompressionHandler(8).first(Stream, Zip, Header);
  EXPECT_EQ(*Watch.lock(), 1);
}

// 264 is 0x0108, so the handler for 8 is the one chosen. It passes bytes through, since this test
// asks only which handler is used.
TEST_F(ZipRegistry, AnEntryIsReadByTheLowByteOfItsMethod) {
  bool Used = false;
  TZipFile::RegisterCompressionHandler(8, FDeflate.first,
                                       [&](TStream& S, TZipFile&, const TZipHeader&) -> std::unique_ptr<TStream> {
                                         Used = true;
                                         return std::make_unique<TStoredStream>(S);
                                       });
  TMemoryStream Stream(test::BuildArchive({{.Name = "odd", .Data = BytesOf("data"), .Method = 264}}));
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  std::unique_ptr<TStream> Entry;
  TZipHeader Local;
  Zip.Read(0, Entry, Local);
  EXPECT_TRUE(Used);
}

TEST_F(ZipRegistry, DeflateIsRawDeflate) {
  const TBytes Data = BytesOf(std::string(10000, 'a') + "tail");
  TMemoryStream Archive;
  TZipFile Zip;
  TZipHeader Header;
  {
    std::unique_ptr<TStream> Compressor = TZipFile::CompressionHandler(8).first(Archive, Zip, Header);
    Compressor->WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
    // Finish must come before the size check and the decoding, because a compressor may still hold
    // data that has not reached the archive. The block then destroys the compressor before the
    // stream is read.
    Compressor->Finish();
  }
  ASSERT_LT(Archive.Size(), 200);

  // zlib itself, told to expect no header and no trailer, gives the data back.
  z_stream Z{};
  ASSERT_EQ(inflateInit2(&Z, -15), Z_OK);
  // The ten spare bytes let output that is too long show up as a wrong size instead of being cut
  // to fit. The buffer is trimmed to total_out afterwards.
  TBytes Out(Data.size() + 10);
  Z.next_in = Archive.Bytes().data();
  Z.avail_in = static_cast<uInt>(Archive.Bytes().size());
  Z.next_out = Out.data();
  Z.avail_out = static_cast<uInt>(Out.size());
  EXPECT_EQ(inflate(&Z, Z_FINISH), Z_STREAM_END);
  Out.resize(Z.total_out);
  inflateEnd(&Z);
  EXPECT_EQ(Out, Data);

  // Writing left the position at the end, and the decompressor reads from wherever the archive
  // stream stands.
  Archive.SetPosition(0);
  std::unique_ptr<TStream> Decompressor = TZipFile::CompressionHandler(8).second(Archive, Zip, Header);
  TBytes Back(Data.size());
  Decompressor->ReadBuffer(Back.data(), static_cast<int64_t>(Back.size()));
  EXPECT_EQ(Back, Data);
}

TEST_F(ZipRegistry, StoredWritesAndReadsTheArchiveStreamItself) {
  TMemoryStream Archive;
  TZipFile Zip;
  TZipHeader Header;
  const TCompressionHandler Stored = TZipFile::CompressionHandler(0);
  // The temporary stream is gone at the end of this statement without a call to Finish, and still
  // all three bytes are in the archive.
  Stored.first(Archive, Zip, Header)->WriteBuffer("abc", 3);
  EXPECT_EQ(Archive.Bytes(), BytesOf("abc"));
  Archive.SetPosition(1);
  uint8_t Two[2];
  Stored.second(Archive, Zip, Header)->ReadBuffer(Two, 2);
  EXPECT_EQ(Two[0], 'b');
  EXPECT_EQ(Two[1], 'c');
}

// The top bit of the number is dropped before the lookup: 136 is 128 + 8 and gives the name of 8,
// and 226 is 128 + 98. Numbers in the gaps between known methods, such as 11 or 94, give
// "Unknown".
TEST(CompressionMethodName, NamesByTheNumberModulo128) {
  const std::pair<int, std::u16string> Cases[] = {
      {0, u"Stored"},
      {1, u"Shrunk"},
      {2, u"Reduced1"},
      {3, u"Reduced2"},
      {4, u"Reduced3"},
      {5, u"Reduced4"},
      {6, u"Imploded"},
      {7, u"Tokenized"},
      {8, u"Deflated"},
      {9, u"Deflated64"},
      {10, u"Imploded(TERSE)"},
      {11, u"Unknown"},
      {12, u"BZIP2"},
      {13, u"Unknown"},
      {14, u"LZMA"},
      {18, u"TERSE"},
      {19, u"LZ77"},
      {20, u"Unknown"},
      {92, u"Unknown"},
      {93, u"Zstandard"},
      {94, u"Unknown"},
      {95, u"XZ"},
      {96, u"Unknown"},
      {97, u"WavPack"},
      {98, u"PPMd version I, Rev 1"},
      {99, u"AES"},
      {127, u"Unknown"},
      {128, u"Stored"},
      {136, u"Deflated"},
      {140, u"BZIP2"},
      {226, u"PPMd version I, Rev 1"},
      {255, u"Unknown"},
  };
  for (const auto& [Method, Name] : Cases) {
    SCOPED_TRACE(Method);
    EXPECT_EQ(CompressionMethodName(static_cast<TZipCompression>(Method)), Name);
  }
}

// The wrapper has no position or size of its own. Starting at 1000 of 3000, a request for 2500
// yields the 2000 bytes left, and the next read yields 0. Seeking to 2990 and writing two bytes
// leaves the archive at 2992, with its size unchanged because the write falls inside it.
TEST(StoredStream, PassesEverythingThroughAndLeavesTheStreamOpen) {
  TBytes Bytes(3000);
  for (size_t I = 0; I < Bytes.size(); ++I) Bytes[I] = static_cast<uint8_t>(I % 251);
  TMemoryStream Archive(Bytes);
  Archive.SetPosition(1000);
  {
    TStoredStream Stored(Archive);
    EXPECT_EQ(Stored.Position(), 1000);
    EXPECT_EQ(Stored.Size(), 3000);
    TBytes Rest(2500);
    EXPECT_EQ(Stored.Read(Rest.data(), 2500), 2000);  // past the entry, up to the archive's end
    EXPECT_EQ(Rest[0], Bytes[1000]);
    EXPECT_EQ(Stored.Read(Rest.data(), 1), 0);
    EXPECT_EQ(Stored.Seek(-10, soEnd), 2990);
    EXPECT_EQ(Stored.Write("xy", 2), 2);
  }
  EXPECT_EQ(Archive.Position(), 2992);
  EXPECT_EQ(Archive.Bytes()[2990], 'x');
  EXPECT_EQ(Archive.Size(), 3000);
}

// Short counts are neither retried nor turned into errors here, so callers have to compare the
// count themselves.
TEST(StoredStream, ReturnsShortCountsAsTheyAre) {
  test::TShortReadStream Short(TBytes(100, 1), 7);
  TStoredStream Stored(Short);
  uint8_t Buffer[50];
  EXPECT_EQ(Stored.Read(Buffer, 50), 7);
  test::TFullStream Full;
  TStoredStream OverFull(Full);
  EXPECT_EQ(OverFull.Write(Buffer, 5), 0);
}

}  // namespace
}  // namespace corvane
