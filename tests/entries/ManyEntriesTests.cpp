// The entry stack under a caller's method, and many entries tested and extracted at once.
#include <algorithm>
#include <filesystem>
#include <utility>

#include <gtest/gtest.h>

#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// A method that neither ends by itself nor knows its size: every byte XOR 0x5A, both ways.
class TXorStream : public TStream {
public:
  // Keeps only a reference, so the wrapped stream has to outlive this object.
  explicit TXorStream(TStream& Stream) : FStream(Stream) {}
  int32_t Read(void* Buffer, int32_t Count) override {
    // The loop runs to Got, not Count, so after a short read the rest of Buffer stays as it was; a
    // Got of 0 changes nothing.
    const int32_t Got = FStream.Read(Buffer, Count);
    auto* Bytes = static_cast<uint8_t*>(Buffer);
    for (int32_t I = 0; I < Got; ++I) Bytes[I] ^= 0x5A;
    return Got;
  }
  int32_t Write(const void* Buffer, int32_t Count) override {
    // Buffer is const and belongs to the caller, so the XOR is done on a copy.
    TBytes Bytes(static_cast<const uint8_t*>(Buffer), static_cast<const uint8_t*>(Buffer) + Count);
    for (uint8_t& Byte : Bytes) Byte ^= 0x5A;
    return FStream.Write(Bytes.data(), Count);
  }
  // Each byte is changed without regard to its neighbours or its place, so a plain offset and a
  // coded offset are the same and a seek needs no translation.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FStream.Seek(Offset, Origin); }

private:
  TStream& FStream;
};

constexpr TZipCompression XorMethod = 201;

TEST(PassThroughMethod, ReadsExtractsAndTestsThroughTheEngine) {
  // XOR with one value undoes itself (0x41 becomes 0x1B, and 0x1B becomes 0x41 again), so the same
  // handler serves for writing and for reading.
  const auto Xor = [](TStream& S, TZipFile&, const TZipHeader&) { return std::make_unique<TXorStream>(S); };
  // Registered on the class, not on an archive, so the writer inside WriteArchive and the reader
  // below both find it.
  TZipFile::RegisterCompressionHandler(XorMethod, Xor, Xor);
  const TBytes First = MixedData(70000, 1);
  // Gives the first entry a neighbour: a read running past the end of first.bin would bring in
  // foreign bytes and fail the comparison.
  const TBytes Second = BytesOf("the entry after the first");
  const TBytes Archive = WriteArchive([&](TZipFile& Zip) {
    Zip.Add(First, u"first.bin", XorMethod);
    Zip.Add(Second, u"second.txt", XorMethod);
  });
  TMemoryStream Stream(Archive);
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  EXPECT_EQ(Zip.GetFileInfo(0).CompressedSize, First.size());

  TBytes Data;
  Zip.Read(0, Data);
  EXPECT_EQ(Data, First) << "the method sees the entry's stored bytes only, not the records after them";
  std::unique_ptr<TStream> Entry;
  TZipHeader Local;
  Zip.Read(u"second.txt", Entry, Local);
  // Asks for more than the entry's 25 bytes, so the count returned decides the length compared.
  TBytes Streamed(100);
  Streamed.resize(static_cast<size_t>(Entry->Read(Streamed.data(), 100)));
  EXPECT_EQ(Streamed, Second);
  EXPECT_EQ(Entry->Read(Streamed.data(), 100), 0);
  Entry.reset();

  Zip.Test(0);
  TTempFolder Temp;
  Zip.ExtractAll(Temp("out"));
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/first.bin")), First);
  EXPECT_EQ(ReadFileBytes(Temp.Path("out/second.txt")), Second);
}

// Entries f000 to f299, stored or deflated; f050 and f200 with a wrong CRC-32, f120 of a method
// nobody registered.
std::vector<TRawEntry> DamagedSet() {
  std::vector<TRawEntry> Entries;
  // Size and seed both follow from I, from 100 bytes for f000 to 2193 for f299. The tests rebuild
  // the expected data from the same formula, so a change here has to be made there too.
  for (int I = 0; I < 300; ++I) {
    char Name[8];
    std::snprintf(Name, sizeof Name, "f%03d", I);
    // Even numbers are deflated and odd ones stored, so all three damaged entries start out as
    // sound deflated ones.
    Entries.push_back(RawEntry(Name, MixedData(100 + I * 7, static_cast<uint32_t>(I)), I % 2 == 0 ? 8 : 0));
  }
  *Entries[50].Crc ^= 1;
  *Entries[200].Crc ^= 1;
  // Only the method number changes; the data and its CRC-32 stay right, so the method alone causes
  // the refusal.
  Entries[120].Method = 77;
  return Entries;
}

// Takes an entry whose CRC-32 already has its lowest bit flipped. Flipping it again gives the true
// value: 1234abcd is recorded as 1234abcc, and the XOR leads back to 1234abcd.
std::string CrcMismatch(const TRawEntry& Entry) {
  char Text[80];
  std::snprintf(Text, sizeof Text, "CRC-32 mismatch (archive says %08x, data gives %08x)", *Entry.Crc,
                *Entry.Crc ^ 1);
  return Text;
}

// The parameter is the thread count. Each expectation is the same for 1 and 4 threads, so no
// result may depend on which thread finishes first.
class ManyEntries : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    WriteFileBytes(Temp.Path("set.zip"), BuildArchive(Set));
    Zip.Open(Temp("set.zip"), zmRead);
  }
  // Without a list OnFailure stays unset, and the first failure is raised to the caller. With one,
  // each failure is noted and the call goes on; the list has to outlive that call.
  TExtractOptions Options(std::vector<std::pair<int, std::string>>* Failures = nullptr) const {
    TExtractOptions Result;
    Result.Threads = GetParam();
    if (Failures) {
      Result.OnFailure = [Failures](int Index, const std::exception& Error) {
        Failures->emplace_back(Index, Error.what());
      };
    }
    return Result;
  }

  const std::vector<TRawEntry> Set = DamagedSet();
  TTempFolder Temp;
  // Declared after Temp and so destroyed before it: the archive goes before the folder its file
  // lies in.
  TZipFile Zip;
};

TEST_P(ManyEntries, TestAllReportsEachDamagedEntryInOrder) {
  std::vector<std::pair<int, std::string>> Failures;
  Zip.TestAll(Options(&Failures));
  // The vectors are compared in order, so the reports have to come by index even when another
  // thread reaches f120 before f050 is done.
  const std::vector<std::pair<int, std::string>> Expected = {{50, CrcMismatch(Set[50])},
                                                             {120, "unsupported compression method 77 (Unknown)"},
                                                             {200, CrcMismatch(Set[200])}};
  EXPECT_EQ(Failures, Expected);
}

TEST_P(ManyEntries, WithoutAReportTheFirstFailureIsRaised) {
  // f050 has the lowest index of the three damaged entries, so its failure is the one expected
  // with four threads as well.
  ExpectError<EZipException>([&] { Zip.TestAll(Options()); }, CrcMismatch(Set[50]));
  ExpectError<EZipException>([&] { Zip.ExtractAll(Temp("out"), Options()); }, "CRC error in entry f050");
  EXPECT_FALSE(fs::exists(Temp.Path("out/f050")));
}

TEST_P(ManyEntries, ExtractAllGoesOnAndLeavesNothingOfTheDamaged) {
  std::vector<std::pair<int, std::string>> Failures;
  Zip.ExtractAll(Temp("out"), Options(&Failures));
  const std::vector<std::pair<int, std::string>> Expected = {
      {50, "CRC error in entry f050"},
      {120, "Unsupported compression method 77 (Unknown) in entry f120"},
      {200, "CRC error in entry f200"}};
  EXPECT_EQ(Failures, Expected);
  for (size_t I = 0; I < Set.size(); ++I) {
    const fs::path File = Temp.Path("out/" + Set[I].Name);
    if (I == 50 || I == 120 || I == 200) {
      EXPECT_FALSE(fs::exists(File)) << Set[I].Name;
    } else {
      EXPECT_EQ(ReadFileBytes(File), MixedData(100 + I * 7, static_cast<uint32_t>(I))) << Set[I].Name;
    }
  }
}

TEST_P(ManyEntries, TheFilterChoosesTheEntries) {
  TExtractOptions Chosen = Options();
  // Picks 7, 107 and 207, none of them damaged. As no OnFailure is set, the calls below would
  // raise if the filter let f050, f120 or f200 through.
  Chosen.Filter = [](int Index) { return Index % 100 == 7; };
  Zip.ExtractAll(Temp("out"), Chosen);
  EXPECT_EQ(FilesBelow(Temp.Path("out")), (std::vector<std::string>{"f007", "f107", "f207"}));
  Zip.TestAll(Chosen);
}

TEST_P(ManyEntries, ACancelStopsTheCallAndLeavesNoFileHalfWritten) {
  Zip.SetOnProgress([](const TZipProgress&) { return paAbort; });
  TExtractOptions Chosen = Options();
  // Accepts every entry failure in silence, which shows that a cancel is not handled as one: it
  // still reaches the caller as EZipAborted.
  Chosen.OnFailure = [](int, const std::exception&) {};
  EXPECT_THROW(Zip.ExtractAll(Temp("out"), Chosen), EZipAborted);
  // How many files were finished before the cancel is left open; each one found has to be
  // complete. The index comes back from the name, "f107" giving 107.
  for (const std::string& Name : FilesBelow(Temp.Path("out"))) {
    const size_t I = static_cast<size_t>(std::stoi(Name.substr(1)));
    EXPECT_EQ(ReadFileBytes(Temp.Path("out/" + Name)), MixedData(100 + I * 7, static_cast<uint32_t>(I))) << Name;
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, ManyEntries, ::testing::Values(1, 4), [](const auto& Info) {
  return "Threads" + std::to_string(Info.param);
});

}  // namespace
}  // namespace corvane::test
