// The sample's entries cut short at every record boundary, its central directory and end record
// kept behind the cut with the directory's offset made right: the archive opens, the entries
// before the cut come out whole, and the first one cut short fails as the engine reports damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ZStream.hpp"
#include "archive/ZipFile.hpp"
#include "tests/hostile/HostileArchives.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/CorvaneZip.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// Each case is one record boundary of the sample, turned by Cuts into a position and a count of
// entries that survive. CutAt joins the sample's bytes before that position to its directory and
// end record, so the directory still lists entries whose data is gone. The test extracts the
// result through TZipFile first, keeps the error message, and then expects the command line tool
// to report that same message for the same entry.
struct TCutEntries {
  std::string Name;
  size_t At;
  size_t Whole;  // entries wholly before the cut
  friend void PrintTo(const TCutEntries& Cut, std::ostream* Out) { *Out << Cut.Name; }
};

// The boundaries within the entries, named "Entry<N>...".
std::vector<TCutEntries> Cuts() {
  std::vector<TCutEntries> Result;
  for (const TBoundary& Boundary : RecordBoundaries()) {
    // Relies on the boundaries being in file order: from the first central one on, a cut would no
    // longer fall within the entries.
    if (Boundary.Name.find("Central") != std::string::npos) break;
    // Reads one digit, so "Entry2..." gives 2 and one whole entry before the cut, and "Entry1..."
    // gives none.
    const size_t Entry = static_cast<size_t>(Boundary.Name[std::string_view("Entry").size()] - '0');
    Result.push_back({Boundary.Name, Boundary.At, Entry - 1});
  }
  return Result;
}

TBytes CutAt(size_t At) {
  const TBytes& Sample = TruncationSample();
  // The end record is the fourth boundary from the back; a change to the list's tail must be
  // followed here. Its bytes 16 to 19 hold the directory's offset.
  const size_t EndRecord = RecordBoundaries()[RecordBoundaries().size() - 4].At;
  const size_t Directory = U32At(Sample, EndRecord + 16);
  TBytes Bytes(Sample.begin(), Sample.begin() + static_cast<ptrdiff_t>(At));
  Bytes.insert(Bytes.end(), Sample.begin() + static_cast<ptrdiff_t>(Directory), Sample.end());
  const auto Offset = static_cast<uint32_t>(At);
  // The tail is copied unchanged, so the end record is as far from the end as in the sample. If it
  // starts 22 bytes before the end, the field starts 6 bytes before it.
  const size_t Field = Bytes.size() - (Sample.size() - EndRecord) + 16;
  // The field is little-endian: an offset of 0x1234 is stored as 34 12 00 00.
  for (size_t Byte = 0; Byte < 4; ++Byte) Bytes[Field + Byte] = static_cast<uint8_t>(Offset >> (8 * Byte));
  return Bytes;
}

// How the engine reports an entry whose bytes are not what its headers say.
bool ReportsDamage(const Exception& Error) {
  const std::string& Message = Error.Message();
  // typeid compares the exact dynamic type, so an exception merely derived from EZipException does
  // not pass here.
  if (typeid(Error) == typeid(EZipException)) {
    return Message == "Invalid Zip Local Header signature" || Message == "Error reading zip file" ||
           Message.starts_with("Size mismatch in entry ") || Message.starts_with("CRC error in entry ");
  }
  return typeid(Error) == typeid(EReadError) || typeid(Error) == typeid(EZDecompressionError);
}

// In the sample's entry order, because Cut.Whole indexes it to find the first damaged entry.
const char* const Names[] = {"a.txt", "b.txt"};

class CutEntries : public ::testing::TestWithParam<TCutEntries> {
protected:
  TTempFolder Temp;
};

TEST_P(CutEntries, FailAtTheFirstEntryCutShort) {
  const TCutEntries& Cut = GetParam();
  const TBytes Bytes = CutAt(Cut.At);
  TMemoryStream Stream(Bytes);
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  ASSERT_EQ(Zip.FileCount(), 2);

  std::string Message;
  try {
    Zip.ExtractAll(Temp("out"));
    ADD_FAILURE() << "extracted without an error";
  } catch (const Exception& Error) {
    EXPECT_TRUE(ReportsDamage(Error)) << typeid(Error).name() << ": " << Error.Message();
    Message = Error.Message();
  }
  for (size_t Index = 0; Index < Cut.Whole; ++Index) {
    // The expected bytes are read from the uncut sample, so the damaged archive is not its own
    // witness.
    TMemoryStream Sound(TruncationSample());
    TZipFile Original;
    Original.Open(Sound, zmRead);
    TBytes Expected;
    Original.Read(static_cast<int>(Index), Expected);
    EXPECT_EQ(ReadFileBytes(Temp.Path(std::string("out/") + Names[Index])), Expected);
  }

  WriteFileBytes(Temp.Path("cut.zip"), Bytes);
  const TProcessResult Extract = RunTool({"extract", "cut.zip", "tool"}, {Temp.Path(), ""});
  EXPECT_EQ(Extract.ExitCode, 1);
  const std::string Output = Extract.Out + Extract.Err;
  // Compares the first line alone. Without a newline, find gives npos, npos + 1 wraps to 0, and
  // the empty string fails the check.
  EXPECT_EQ(Output.substr(0, Output.find('\n') + 1), "corvane-zip: " + Named(Names[Cut.Whole], Message) + "\n")
      << "the first entry cut short comes first; the tool goes on with the others";
  const TProcessResult Test = RunTool({"test", "cut.zip"}, {Temp.Path(), ""});
  EXPECT_EQ(Test.ExitCode, 1);
  EXPECT_EQ((Test.Out + Test.Err).rfind(std::string("corvane-zip: ") + Names[Cut.Whole] + ": ", 0), 0u)
      << Describe(Test);
  // Nothing may be written outside the two target folders, even while extraction fails.
  for (const std::string& File : FilesBelow(Temp.Path())) {
    EXPECT_TRUE(File == "cut.zip" || File.starts_with("out/") || File.starts_with("tool/")) << File;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryBoundary, CutEntries, ::testing::ValuesIn(Cuts()), [](const auto& Info) {
  return Info.param.Name;
});

}  // namespace
}  // namespace corvane::test
