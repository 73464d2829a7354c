// A small entry is read in one go, a large one or one of a caller's method through its stream:
// sound and damaged entries read alike both ways, in bytes, in a test and in extraction.
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Deflate.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/ReadPaths.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

// Built on the first call and then shared, so the entries and the expected results come from the
// same bytes.
const TBytes& Plain() {
  static const TBytes Data = MixedData(5000, 3);
  return Data;
}

struct TEntryCase {
  const char* Case;
  // A maker instead of a finished entry, so each test builds its own and no change carries over to
  // another case.
  std::function<TRawEntry()> Entry;
  // What reading it into bytes raises, "?" when zlib's text may vary; empty for a sound entry.
  std::string BytesFault;
  // A sound entry's data: Plain(), or nothing.
  bool Empty = false;
};

TRawEntry Deflated() { return RawEntry("e.txt", Plain(), 8); }
TRawEntry Stored() { return RawEntry("e.txt", Plain(), 0); }

// Gives back a maker that applies Change to a fresh entry on every call. Make and Change are
// captured by value because the maker outlives this call.
template <typename TChange>
std::function<TRawEntry()> Changed(TRawEntry (*Make)(), TChange Change) {
  return [=] {
    TRawEntry Entry = Make();
    Change(Entry);
    return Entry;
  };
}

// The size cases alter only what the header claims: "short" says 5007 bytes and "overlong" 4993
// for a stream of 5000. In "bad_block_type" the OR with 0x06 sets both type bits of the first
// deflate block, which gives the reserved type 3. Cases marked "?" must still fail, and alike on
// both paths, but their text is not pinned.
const TEntryCase Cases[] = {
    {"deflated", Deflated, ""},
    {"stored", Stored, ""},
    {"descriptor", [] { return RawDescriptorEntry("e.txt", Plain(), 8); }, ""},
    {"empty_deflated", [] { return RawEntry("e.txt", {}, 8); }, "", true},
    {"empty_stored", [] { return RawEntry("e.txt", {}, 0); }, "", true},
    {"junk_after_the_stream", Changed(Deflated,
                                      [](TRawEntry& E) {
                                        E.Data.insert(E.Data.end(), 9, 0x5A);
                                        // Counts the nine extra bytes as the entry's own. The
                                        // deflate stream marks its own end, so the entry still
                                        // reads as sound.
                                        E.CompressedSize = static_cast<uint32_t>(E.Data.size());
                                      }),
     ""},
    {"short", Changed(Deflated, [](TRawEntry& E) { *E.UncompressedSize += 7; }), "Error reading zip file"},
    {"overlong", Changed(Deflated, [](TRawEntry& E) { *E.UncompressedSize -= 7; }),
     "Size mismatch in entry e.txt"},
    {"crc", Changed(Deflated, [](TRawEntry& E) { *E.Crc ^= 1; }), "CRC error in entry e.txt"},
    {"corrupt", Changed(Deflated, [](TRawEntry& E) { E.Data[E.Data.size() / 2] ^= 0xFF; }), "?"},
    {"bad_block_type", Changed(Deflated, [](TRawEntry& E) { E.Data[0] |= 0x06; }), "data error"},
    {"cut", Changed(Deflated,
                    [](TRawEntry& E) {
                      E.Data.resize(E.Data.size() - 10);
                      // Kept in step with the shortened data, so the archive around the entry
                      // stays consistent and only the deflate stream lacks its end.
                      E.CompressedSize = static_cast<uint32_t>(E.Data.size());
                    }),
     "?"},
    {"stored_crc", Changed(Stored, [](TRawEntry& E) { *E.Crc ^= 1; }), "CRC error in entry e.txt"},
    {"stored_sizes_differ", Changed(Stored, [](TRawEntry& E) { *E.UncompressedSize += 1; }),
     "Size mismatch in entry e.txt"},
    {"descriptor_crc", Changed([] { return RawDescriptorEntry("e.txt", Plain(), 8); },
                               [](TRawEntry& E) { *E.Crc ^= 1; }),
     "CRC error in entry e.txt"},
};

// Size and checksum stand in for the bytes, which keeps a failed comparison readable.
std::string Described(const TBytes& Data) {
  return std::to_string(Data.size()) + " bytes of CRC-32 " + std::to_string(Crc32Of(Data));
}

// What an operation gave: its data, or the class and message it raised.
std::string Outcome(const std::function<TBytes()>& Operation) {
  try {
    return Described(Operation());
  } catch (const Exception& Error) {
    // The class is part of the text, so two paths that raise the same message through different
    // classes count as different.
    return std::string(typeid(Error).name()) + ": " + Error.Message();
  }
}

struct TOutcomes {
  std::string Bytes;
  std::string Test;
  std::string Extracted;
  std::vector<std::string> Left;  // what extraction left in its folder

  friend bool operator==(const TOutcomes&, const TOutcomes&) = default;
};

TOutcomes ReadEveryWay(const TBytes& Archive, TReadPath Path) {
  // Has to live until the last operation, as it sets the read path for all three.
  const TReadPathScope Scope(Path);
  TOutcomes Got;
  // Every operation opens the archive afresh, so a failure in one cannot affect the next.
  Got.Bytes = Outcome([&] { return TOpenArchive(Archive).ReadBytes(0); });
  // A test yields no data, so its success is written as the outcome of an empty TBytes, which the
  // caller compares with Described({}).
  Got.Test = Outcome([&] {
    TOpenArchive(Archive).Zip.Test(0);
    return TBytes{};
  });
  TTempFolder Out;
  Got.Extracted = Outcome([&] {
    TOpenArchive(Archive).Zip.Extract(0, Out());
    return ReadFileBytes(Out.Path("e.txt"));
  });
  // Reached even when the extraction fails, because Outcome has turned the exception into text.
  Got.Left = TreeListing(Out.Path());
  return Got;
}

class ReadPaths : public ::testing::TestWithParam<TEntryCase> {};

TEST_P(ReadPaths, ReadAlikeInOneGoAndThroughTheStream) {
  const TBytes Archive = BuildArchive({GetParam().Entry()});
  const TOutcomes Whole = ReadEveryWay(Archive, rpWhole);
  const TOutcomes Streamed = ReadEveryWay(Archive, rpStream);
  // Compared field by field, so a failure shows which operation differs between the paths.
  EXPECT_EQ(Whole.Bytes, Streamed.Bytes);
  EXPECT_EQ(Whole.Test, Streamed.Test);
  EXPECT_EQ(Whole.Extracted, Streamed.Extracted);
  EXPECT_EQ(Whole.Left, Streamed.Left);
  const std::string& Expected = GetParam().BytesFault;
  if (Expected.empty()) {
    const std::string Sound = Described(GetParam().Empty ? TBytes{} : Plain());
    EXPECT_EQ(Whole.Bytes, Sound);
    EXPECT_EQ(Whole.Test, Described({}));
    EXPECT_EQ(Whole.Extracted, Sound);
  } else {
    EXPECT_NE(Whole.Test, Described({}));
    EXPECT_EQ(Whole.Left, std::vector<std::string>{}) << "nothing of a failed entry stays";
    if (Expected != "?") {
      // Only the end is compared, since the text starts with a class name from typeid, whose
      // spelling depends on the compiler.
      EXPECT_TRUE(Whole.Bytes.ends_with(": " + Expected)) << Whole.Bytes;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, ReadPaths, ::testing::ValuesIn(Cases),
                         [](const auto& Info) { return std::string(Info.param.Case); });

// A caller's handler for deflate reads every entry of that method, small ones included.
TEST(ReadPaths, ACallersDeflateHandlerReadsSmallEntries) {
  // Kept before it is replaced, both for the counting handler to call and for putting it back at
  // the end.
  const TCompressionHandler BuiltIn = TZipFile::CompressionHandler(8);
  int Calls = 0;
  TZipFile::RegisterCompressionHandler(8, BuiltIn.first,
                                       [&](TStream& Source, TZipFile& Zip, const TZipHeader& Local) {
                                         ++Calls;
                                         return BuiltIn.second(Source, Zip, Local);
                                       });
  // Asks for reading in one go, so the calls counted below show that a caller's handler takes
  // precedence over it.
  const TReadPathScope Scope(rpWhole);
  TOpenArchive Archive(BuildArchive({Deflated()}));
  EXPECT_EQ(Archive.ReadBytes(0), Plain());
  Archive.Zip.Test(0);
  // The registration is shared by the whole class and the counting handler refers to locals of
  // this test, so the built-in pair goes back before they end.
  TZipFile::RegisterCompressionHandler(8, BuiltIn.first, BuiltIn.second);
  // One call for ReadBytes and one for Test.
  EXPECT_EQ(Calls, 2);
}

}  // namespace
}  // namespace corvane::test
