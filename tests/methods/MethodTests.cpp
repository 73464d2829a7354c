// The methods of the registry beyond stored and deflate: round trips through every add, the
// version each entry needs, levels, damaged data and bombs, and where a decompressor leaves its
// source.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/codec/Bzip2Stream.hpp"
#include "archive/codec/deflate/Deflate64Stream.hpp"
#include "archive/codec/LzmaStream.hpp"
#include "archive/ZStream.hpp"
#include "archive/format/ZipRecords.hpp"
#include "archive/codec/ZipRegistry.hpp"
#include "archive/codec/ZstdStream.hpp"
#include "platform/Paths.hpp"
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

// Drives compression methods through the zip engine, first with archives the engine writes and
// reads itself, then with entries put together by hand. The table of cases feeds the parameterised
// round trip and level tests and the bomb test. For the rest, Compressed calls a registered
// compressor without an archive, and the tests wrap its output, whole, spoilt, cut or with a false
// size, in a raw entry that TZipFile then has to read or refuse. LZMA entries are made with
// liblzma directly, since the engine reads that method but does not write it.
struct TMethodCase {
  const char* Case;
  TZipCompression Method;
  uint16_t Version;  // needed to extract
  std::optional<int> MinLevel;
  std::optional<int> MaxLevel;
};

// Versions are ten times the number, so 46 stands for 4.6. A row without limits, such as stored,
// accepts no level at all, and the level test relies on that.
constexpr TMethodCase CompressingMethods[] = {
    {"stored", 0, 20, std::nullopt, std::nullopt},
    {"deflate", 8, 20, 1, 12},
    {"bzip2", 12, 46, 1, 9},
    {"zstd", 93, 63, 1, 19},
    {"xz", 95, 63, 0, 9},
};

// Googletest allows only letters, digits and underscores in this suffix and needs it unique, so
// the Case strings have to stay plain, distinct words.
std::string CaseName(const ::testing::TestParamInfo<TMethodCase>& Info) { return Info.param.Case; }

// Compressed by the method's own registered compressor.
TBytes Compressed(TZipCompression Method, const TBytes& Plain) {
  TMemoryStream Out;
  TZipFile Zip;
  TZipHeader Header;
  Header.UncompressedSize = static_cast<uint32_t>(Plain.size());
  {
    // The handler is a pair, compressor first and decompressor second. The inner scope destroys
    // the compressor before Out is read, so whatever it still writes in Finish or on destruction
    // is part of the result.
    const std::unique_ptr<TStream> Compressor = TZipFile::CompressionHandler(Method).first(Out, Zip, Header);
    Compressor->WriteBuffer(Plain.data(), static_cast<int64_t>(Plain.size()));
    Compressor->Finish();
  }
  return Out.Bytes();
}

TRawEntry MethodEntry(const std::string& Name, const TBytes& Plain, TZipCompression Method) {
  // Made as a stored entry first, then only the method, data and compressed size are replaced. The
  // uncompressed size still describes Plain, so a test that wants it to lie must set it
  // afterwards.
  TRawEntry Entry = RawEntry(Name, Plain, 0);
  Entry.Method = Method;
  Entry.Data = Compressed(Method, Plain);
  Entry.CompressedSize = static_cast<uint32_t>(Entry.Data.size());
  return Entry;
}

class EveryMethod : public ::testing::TestWithParam<TMethodCase> {};

TEST_P(EveryMethod, RoundTripsThroughEachAddWithItsVersionNeeded) {
  const TMethodCase& Case = GetParam();
  TTempFolder Temp;
  const std::vector<std::pair<std::string, TBytes>> Files = {
      {"empty", {}},
      {"small", BytesOf("small data")},
      {"mixed", MixedData(300000)},
      {"large", MixedData(9 << 20, 5)}};
  for (const auto& [Name, Data] : Files) WriteFileBytes(Temp.Path("src") / Name, Data);
  // Both the single-threaded and the parallel batch add are covered; the add from bytes goes into
  // the same archive ahead of them.
  for (const int Threads : {1, 4}) {
    SCOPED_TRACE(Threads);
    const TBytes Archive = WriteArchive([&](TZipFile& Zip) {
      Zip.Add(BytesOf("by bytes"), u"bytes", Case.Method);
      std::vector<TAddItem> Items;
      for (const auto& [Name, Data] : Files)
        Items.push_back(Zip.FileItem(FromNativePath((Temp.Path("src") / Name).string()), FromNativePath(Name),
                                     Case.Method));
      TAddOptions Options;
      Options.Threads = Threads;
      Zip.Add(Items, Options);
    });
    TMemoryStream Stream(Archive);
    TZipFile Zip;
    Zip.Open(Stream, zmRead);
    // Covers five entries, the one added from bytes and the four files. The empty file must carry
    // the requested method as well, not fall back to stored.
    for (const TZipHeader& Header : Zip.FileInfos()) {
      EXPECT_EQ(Header.CompressionMethod, Case.Method);
      EXPECT_EQ(Header.RequiredVersion, Case.Version);
    }
    EXPECT_EQ(ReadEntry(Archive, u"bytes"), BytesOf("by bytes"));
    for (const auto& [Name, Data] : Files) EXPECT_EQ(ReadEntry(Archive, FromNativePath(Name)), Data) << Name;
  }
}

// The same bytes on one thread and on several, at the method's own levels.
TEST_P(EveryMethod, TakesItsOwnLevelsAndRefusesOthersBeforeWriting) {
  const TMethodCase& Case = GetParam();
  TTempFolder Temp;
  const TBytes Data = MixedData(200000, 9);
  WriteFileBytes(Temp.Path("data"), Data);
  // Returns the whole archive as bytes, so that two runs can be compared headers included, not
  // just by their unpacked data.
  auto AddAt = [&](std::optional<int> Level, int Threads) {
    return WriteArchive([&](TZipFile& Zip) {
      TAddItem Item = Zip.FileItem(Temp("data"), u"data", Case.Method);
      Item.Level = Level;
      TAddOptions Options;
      Options.Threads = Threads;
      Zip.Add({Item}, Options);
    });
  };
  // For stored both limits are empty, so the loop body is skipped and only the refusals below
  // apply to it.
  for (const std::optional<int> Level : {Case.MinLevel, Case.MaxLevel}) {
    if (!Level) continue;
    SCOPED_TRACE(*Level);
    const TBytes OneThread = AddAt(Level, 1);
    EXPECT_EQ(AddAt(Level, 4), OneThread);
    EXPECT_EQ(ReadEntry(OneThread, u"data"), Data);
  }
  // One step outside either limit: deflate with 1 to 12 tries 13 and 0, xz with 0 to 9 tries 10
  // and -1. Stored has no limits, so it tries level 1 both times.
  const std::optional<int> Beyond = Case.MaxLevel ? std::optional<int>(*Case.MaxLevel + 1)
                                                  : std::optional<int>(1);
  for (const std::optional<int> Level :
       {Beyond, Case.MinLevel ? std::optional<int>(*Case.MinLevel - 1) : Beyond}) {
    TMemoryStream Stream;
    TZipFile Zip;
    Zip.Open(Stream, zmWrite);
    TAddItem Item = Zip.FileItem(Temp("data"), u"data", Case.Method);
    Item.Level = Level;
    ExpectError<EArgumentOutOfRange>([&] { Zip.Add({Item}); }, "Argument out of range");
    // An empty stream shows that the level was checked before any local header went out, so a
    // refused add leaves no half-written entry behind.
    EXPECT_EQ(Stream.Size(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, EveryMethod, ::testing::ValuesIn(CompressingMethods), CaseName);

TEST(MethodsReadOnly, AddingWithThemIsRefusedBeforeAnythingIsWritten) {
  for (const auto& [Method, Name] : {std::pair<TZipCompression, std::string>{9, "Deflated64"}, {14, "LZMA"}}) {
    SCOPED_TRACE(Name);
    // Both numbers count as registered although adding with them fails with a "not registered"
    // message. Being registered therefore does not tell a caller that a method can write.
    EXPECT_TRUE(TZipFile::IsCompressionRegistered(Method));
    TMemoryStream Stream;
    TZipFile Zip;
    Zip.Open(Stream, zmWrite);
    ExpectError<EZipException>([&] { Zip.Add(BytesOf("data"), u"n", Method); },
                               "Support for compression method not registered: " + Name);
    EXPECT_EQ(Stream.Size(), 0);
  }
}

struct TDecoderCase {
  const char* Case;
  TZipCompression Method;
  TBytes Data;  // compressed
  std::string Message;
};

// The library's own text for data that is not the method's at all.
std::vector<TDecoderCase> DamagedCases() {
  const TBytes Plain = MixedData(5000);
  // Flipping all bits of the first byte breaks the signature these three formats start with, so
  // the library rejects the data at its header and the message does not depend on the contents.
  auto Spoilt = [&](TZipCompression Method) {
    TBytes Data = Compressed(Method, Plain);
    Data[0] ^= 0xFF;
    return Data;
  };
  // In the deflate64 row, 0x07 is 111 in binary: the lowest bit marks the final block and the next
  // two give block type 3, which does not exist.
  return {
      {"bzip2", 12, Spoilt(12), "DATA_ERROR_MAGIC"},
      {"zstd", 93, Spoilt(93), "Unknown frame descriptor"},
      {"xz", 95, Spoilt(95), "File format not recognized"},
      // Version 9.20, then a properties size of 6.
      {"lzma", 14, {9, 20, 6, 0, 0x5D, 0, 0, 1, 0, 0, 0, 0}, "Unsupported options"},
      {"deflate64", 9, {0x07, 0, 0, 0}, "invalid block type"},
  };
}

TEST(MethodsDamaged, RaiseTheLibrarysTextThroughTheEngine) {
  for (const TDecoderCase& Case : DamagedCases()) {
    SCOPED_TRACE(Case.Case);
    TRawEntry Entry = RawEntry("bad", MixedData(5000), 0);
    Entry.Method = Case.Method;
    Entry.Data = Case.Data;
    Entry.CompressedSize = static_cast<uint32_t>(Entry.Data.size());
    TTempFolder Temp;
    WriteFileBytes(Temp.Path("a.zip"), BuildArchive({Entry, RawEntry("good", BytesOf("good"), 0)}));
    TZipFile Zip;
    Zip.Open(Temp("a.zip"), zmRead);
    TBytes Read;
    ExpectError<EZDecompressionError>([&] { Zip.Read(0, Read); }, Case.Message);
    // The same TZipFile reads the next entry after the failure, so an error in one entry must not
    // leave the archive object or its stream position unusable for others.
    Zip.Read(1, Read);
    EXPECT_EQ(Read, BytesOf("good"));
  }
}

// Data that makes far more than its entry declares: extraction writes nothing past the size.
TEST(MethodsBombs, WriteNothingPastTheDeclaredSize) {
  const TBytes Zeros(8 << 20, 0);
  for (const TMethodCase& Case : CompressingMethods) {
    // Stored data cannot grow when read, so it cannot make more than it holds.
    if (Case.Method == 0) continue;
    // Both sizes are below the 8 MiB the data really makes: 10 bytes is passed at once, while 6
    // MiB is passed only after much output has already been produced.
    for (const uint32_t Declared : {uint32_t{10}, uint32_t{6} << 20}) {
      SCOPED_TRACE(std::string(Case.Case) + " " + std::to_string(Declared));
      TRawEntry Entry = MethodEntry("bad", Zeros, Case.Method);
      Entry.UncompressedSize = Declared;
      TTempFolder Temp;
      WriteFileBytes(Temp.Path("a.zip"), BuildArchive({Entry}));
      TZipFile Zip;
      Zip.Open(Temp("a.zip"), zmRead);
      ExpectError<EZipException>([&] { Zip.Extract(0, Temp("out")); }, "Size mismatch in entry bad");
      EXPECT_FALSE(fs::exists(Temp.Path("out/bad"))) << "nothing of a bomb is left";
      // The reading stops one byte past the declared size, whatever the method makes.
      ExpectError<EZipException>([&] { Zip.Test(0); }, "size mismatch (archive says " + std::to_string(Declared) +
                                                           " bytes, data gives more)");
    }
  }
}

// LZMA data as ZIP holds it: version, properties size and properties, then the data, which
// liblzma's .lzma encoder ends with a marker.
TBytes ZipLzma(const TBytes& Plain) {
  lzma_stream Stream = LZMA_STREAM_INIT;
  lzma_options_lzma Options;
  lzma_lzma_preset(&Options, 6);
  EXPECT_EQ(lzma_alone_encoder(&Stream, &Options), LZMA_OK);
  // Room for the plain size, half as much again and 1024 bytes, 151024 for the 100000 used below.
  // The single lzma_code call must finish in it; if space ran out, it would not return
  // LZMA_STREAM_END.
  TBytes Alone(Plain.size() + Plain.size() / 2 + 1024);
  Stream.next_in = Plain.data();
  Stream.avail_in = Plain.size();
  Stream.next_out = Alone.data();
  Stream.avail_out = Alone.size();
  EXPECT_EQ(lzma_code(&Stream, LZMA_FINISH), LZMA_STREAM_END);
  Alone.resize(Stream.total_out);
  lzma_end(&Stream);
  // The .lzma header: 5 bytes of properties, then 8 of size.
  TBytes Zip = {9, 20, 5, 0};
  Zip.insert(Zip.end(), Alone.begin(), Alone.begin() + 5);
  // Skips 13 bytes, the 5 of properties already copied and the 8 of size, which the ZIP form does
  // not have.
  Zip.insert(Zip.end(), Alone.begin() + 13, Alone.end());
  return Zip;
}

// With bit 1 the marker ends the data; without it the local header's size does, and a marker
// may still stand there.
TEST(MethodsLzma, EndsAtItsMarkerOrAtTheSizeInTheLocalHeader) {
  const TBytes Plain = MixedData(100000, 6);
  // The data is the same for both flags and ends with the marker each time, so with flag 0 the
  // decoder has to cope with a marker it was not told about.
  for (const uint16_t Flag : {uint16_t{0x0002}, uint16_t{0}}) {
    SCOPED_TRACE(Flag);
    TRawEntry Entry = RawEntry("lzma", Plain, 0);
    Entry.Method = 14;
    Entry.Flag = Flag;
    Entry.Data = ZipLzma(Plain);
    Entry.CompressedSize = static_cast<uint32_t>(Entry.Data.size());
    EXPECT_EQ(ReadEntry(BuildArchive({Entry, RawEntry("next", BytesOf("next"), 0)}), u"lzma"), Plain);
  }
}

// What the source holds past the method's end is left for whoever reads on.
TEST(MethodsDecoders, LeaveTheSourceRightAfterTheirData) {
  const TBytes Plain = MixedData(200000, 4);
  const TBytes After = BytesOf("after the data");
  for (const TZipCompression Method : {TZipCompression{12}, TZipCompression{93}, TZipCompression{95}}) {
    SCOPED_TRACE(Method);
    TBytes Data = Compressed(Method, Plain);
    const auto DataSize = static_cast<int64_t>(Data.size());
    Data.insert(Data.end(), After.begin(), After.end());
    TMemoryStream Source(Data);
    TZipFile Zip;
    const std::unique_ptr<TStream> Decompressor = TZipFile::CompressionHandler(Method).second(Source, Zip, {});
    TBytes Read(Plain.size() + 100);
    int64_t Filled = 0;
    while (const int32_t Got = Decompressor->Read(Read.data() + Filled, 7777)) Filled += Got;
    Read.resize(static_cast<size_t>(Filled));
    EXPECT_EQ(Read, Plain);
    // A decompressor that reads its source in blocks takes in some of the 14 bytes that follow,
    // and has to move the source back to the end of its own data. In contrast, the decompressor's
    // own position counts plain bytes.
    EXPECT_EQ(Source.Position(), DataSize);
    EXPECT_EQ(Decompressor->Position(), Filled);
  }
}

// Cut short, a stream ends where its data does; the reader's size check reports it.
TEST(MethodsDecoders, DataCutShortEndsTheStream) {
  const TBytes Plain = MixedData(200000, 4);
  for (const TZipCompression Method : {TZipCompression{12}, TZipCompression{93}, TZipCompression{95}}) {
    SCOPED_TRACE(Method);
    TBytes Data = Compressed(Method, Plain);
    Data.resize(Data.size() / 2);
    TRawEntry Entry = RawEntry("cut", Plain, 0);
    Entry.Method = Method;
    Entry.Data = Data;
    // The compressed size matches the shortened data, so the archive itself is consistent and only
    // the declared plain size of 200000 shows that something is missing.
    Entry.CompressedSize = static_cast<uint32_t>(Data.size());
    TTempFolder Temp;
    WriteFileBytes(Temp.Path("a.zip"), BuildArchive({Entry}));
    TZipFile Zip;
    Zip.Open(Temp("a.zip"), zmRead);
    TBytes Read;
    // Two outcomes pass: the engine finding too few bytes, or the library reporting the cut
    // itself. ADD_FAILURE records a complete read as a failure without leaving the loop, so the
    // remaining methods are still tried.
    try {
      Zip.Read(0, Read);
      ADD_FAILURE() << "read whole";
    } catch (const EZipException& E) {
      EXPECT_EQ(E.Message(), "Error reading zip file");
    } catch (const EZDecompressionError&) {
      // Some libraries see the cut in what they were given.
    }
  }
}

}  // namespace
}  // namespace corvane::test
