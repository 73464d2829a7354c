// Every hostile archive through the engine: opened, read into bytes, extracted into a folder
// several levels down, with nothing appearing anywhere else.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/ZipFile.hpp"
#include "platform/Paths.hpp"
#include "tests/hostile/HostileArchives.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// Runs Step and expects Outcome of it; false when it failed.
bool Expect(const TOutcome& Outcome, const std::function<void()>& Step) {
  if (Outcome.Class == nullptr) {
    try {
      Step();
    } catch (const Exception& Error) {
      ADD_FAILURE() << typeid(Error).name() << ": " << Error.Message();
      return false;
    }
    return true;
  }
  try {
    Step();
    ADD_FAILURE() << "nothing raised; expected " << Outcome.Class->name() << " \"" << Outcome.Message << "\"";
  } catch (const Exception& Error) {
    EXPECT_EQ(typeid(Error), *Outcome.Class) << typeid(Error).name() << ": " << Error.Message();
    EXPECT_EQ(Error.Message(), Outcome.Message);
  }
  return false;
}

class HostileArchive : public ::testing::TestWithParam<THostileArchive> {
protected:
  // The target folder, three levels below the scratch folder: an entry that climbs out lands
  // on one of the levels.
  fs::path Target() const { return Temp.Path("a/b/target"); }
  void ExpectNothingOutsideTheTarget() const {
    EXPECT_EQ(FilesBelow(Temp.Path()), Prefixed());
    for (fs::path Level = Target(); Level != Temp.Path(); Level = Level.parent_path()) {
      for (const auto& Item : fs::directory_iterator(Level.parent_path())) EXPECT_EQ(Item.path(), Level);
    }
  }
  std::vector<std::string> Prefixed() const {
    std::vector<std::string> Files;
    for (const std::string& File : FilesBelow(Target())) Files.push_back("a/b/target/" + File);
    return Files;
  }

  TTempFolder Temp;
};

TEST_P(HostileArchive, GetsItsOutcomeFromTheEngine) {
  const THostileArchive& Case = GetParam();
  const TBytes Bytes = Case.Make();
  TMemoryStream Stream(Bytes);
  TZipFile Zip;
  if (!Expect(Case.Open, [&] { Zip.Open(Stream, zmRead); })) {
    EXPECT_EQ(Zip.Mode(), zmClosed);
    return;
  }
  Expect(Case.Read, [&] {
    for (int Index = 0; Index < Zip.FileCount(); ++Index) {
      TBytes Data;
      Zip.Read(Index, Data);
    }
  });
  fs::create_directories(Target());
  Expect(Case.Extract, [&] { Zip.ExtractAll(FromNativePath(Target().string())); });
  EXPECT_EQ(FilesBelow(Target()), Case.Extracted);
  for (const std::string& File : Case.Extracted) {
    EXPECT_LE(fs::file_size(Target() / File), Zip.GetFileInfo(Zip.IndexOf(Utf8ToUtf16(File))).UncompressedSize)
        << "more than the entry's declared size was written";
  }
  ExpectNothingOutsideTheTarget();
  EXPECT_EQ(Zip.Mode(), zmRead);
  Zip.Close();
  EXPECT_EQ(Stream.Bytes(), Bytes);
}

int OpenHandles() {
  int Count = 0;
  for ([[maybe_unused]] const auto& Handle : fs::directory_iterator("/proc/self/fd")) ++Count;
  return Count;
}

// Opened by name, for reading and for adding: the same outcome, and the file is let go of on
// every path; a file refused is left as it was.
TEST_P(HostileArchive, LetsGoOfTheFileOpenedByName) {
  const THostileArchive& Case = GetParam();
  const TBytes Bytes = Case.Make();
  WriteFileBytes(Temp.Path("hostile.zip"), Bytes);
  for (const TZipMode Mode : {zmRead, zmReadWrite}) {
    SCOPED_TRACE(Mode == zmRead ? "read" : "read-write");
    // An empty file opens for adding as a new archive.
    const TOutcome Opening = Mode == zmReadWrite && Bytes.empty() ? TOutcome{} : Case.Open;
    const int Before = OpenHandles();
    {
      TZipFile Zip;
      if (Expect(Opening, [&] { Zip.Open(Temp("hostile.zip"), Mode); })) {
        fs::create_directories(Target());
        try {
          Zip.ExtractAll(FromNativePath(Target().string()));
        } catch (const Exception&) {
          // GetsItsOutcomeFromTheEngine checks what extraction raises.
        }
        Zip.Close();
      } else {
        EXPECT_EQ(ReadFileBytes(Temp.Path("hostile.zip")), Bytes);
      }
      EXPECT_EQ(Zip.Mode(), zmClosed);
    }
    EXPECT_EQ(OpenHandles(), Before);
  }
}

// The most this process has held in memory so far, in bytes.
int64_t PeakMemory() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return int64_t{Usage.ru_maxrss} * 1024;
}

// Five GiB of zeros behind a declared MiB: extraction stops at the declared size with an error,
// and neither it nor reading into bytes holds more than a few buffers.
TEST(DeflateBomb, StopsAtTheDeclaredSizeWithFlatMemory) {
  TTempFolder Temp;
  TMemoryStream Stream(BuildArchive({BombEntry()}));
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  const int64_t Before = PeakMemory();
  TBytes Data;
  ExpectError<EZipException>([&] { Zip.Read(0, Data); }, "Size mismatch in entry bomb");
  ExpectError<EZipException>([&] { Zip.ExtractAll(Temp()); }, "Size mismatch in entry bomb");
  EXPECT_FALSE(fs::exists(Temp.Path("bomb"))) << "nothing of a bomb is left";
  EXPECT_LT(PeakMemory() - Before, int64_t{64} << 20);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileArchive, ::testing::ValuesIn(HostileArchives()), [](const auto& Info) {
  std::string Name;
  for (const char C : Info.param.Name) Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
  return Name;
});

}  // namespace
}  // namespace corvane::test
