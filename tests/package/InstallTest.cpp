// `cmake --install` to a prefix: every file where a system looks for it, and nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/package/InstalledTree.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// Equality works both ways: a file that was not installed and a file nobody listed both fail. A
// new install rule therefore needs a new line in ExpectedInstalledFiles.
TEST(InstallTest, PutsEveryFileWhereItBelongsAndNothingElse) {
  EXPECT_EQ(FilesBelow(InstalledPrefix()), ExpectedInstalledFiles());
}

TEST(InstallTest, ProgramsAreExecutableAndTheToolRunsFromThere) {
  std::vector<std::string> Programs = {"corvane-zip"};
  if (CORVANE_WINDOW) Programs.push_back("corvane");
  for (const std::string& Program : Programs) {
    // The bit for others is the one that lets a user who is neither the owner nor in the group run
    // the program.
    const fs::perms Perms = fs::status(InstalledPrefix() / "bin" / Program).permissions();
    EXPECT_NE(Perms & fs::perms::others_exec, fs::perms::none) << Program;
  }
  // Only the command line tool is started; the window program is checked for its permissions
  // alone.
  const TProcessResult Result = RunProcess({(InstalledPrefix() / "bin/corvane-zip").string(), "--version"});
  EXPECT_EQ(Result.ExitCode, 0) << Describe(Result);
  EXPECT_EQ(Result.Out, "corvane-zip " CORVANE_VERSION "\n");
}

TEST(InstallTest, CopyrightIsTheLicence) {
  EXPECT_EQ(ReadFile(InstalledPrefix() / "share/doc/corvane/copyright"),
            ReadFile(fs::path(CORVANE_SOURCE_DIR) / "LICENSE"));
}

// Width and height from a PNG's header chunk, which follows the 8-byte signature.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& File) {
  const TBytes Bytes = ReadFileBytes(File);
  EXPECT_GE(Bytes.size(), 24u) << File;
  // An expectation does not end the function, so this return keeps the reads below inside the
  // buffer. 24 bytes are the signature (8), the chunk's length (4) and type (4), the width (4) and
  // the height (4).
  if (Bytes.size() < 24) return {0, 0};
  EXPECT_EQ(std::string(Bytes.begin() + 12, Bytes.begin() + 16), "IHDR") << File;
  auto BigEndian = [&](size_t At) {
    // The casts come before the shifts because a byte is promoted to int, where 0x80 or more
    // shifted by 24 would not fit. The bytes 00 00 01 00 give 256.
    return uint32_t(Bytes[At]) << 24 | uint32_t(Bytes[At + 1]) << 16 | uint32_t(Bytes[At + 2]) << 8 |
           Bytes[At + 3];
  };
  return {BigEndian(16), BigEndian(20)};
}

// The folder name and the expected pixels come from the same number, so an icon put in the wrong
// folder fails.
TEST(InstallTest, EachIconIsTheSizeOfItsFolder) {
  if (!CORVANE_WINDOW) GTEST_SKIP() << "built without the window";
  for (const int Size : IconSizes()) {
    const std::string Square = std::to_string(Size) + "x" + std::to_string(Size);
    const auto [Width, Height] = PngSize(InstalledPrefix() / "share/icons/hicolor" / Square / "apps" /
                                         (std::string(CORVANE_APP_ID) + ".png"));
    EXPECT_EQ(Width, uint32_t(Size)) << Square;
    EXPECT_EQ(Height, uint32_t(Size)) << Square;
  }
}

}  // namespace
}  // namespace corvane::test
