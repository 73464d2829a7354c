// TFileStream on real files in a scratch folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/Stream.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane {
namespace {

using test::ExpectError;

// Each test has a scratch folder of its own, so file names can repeat between tests. Temp("x")
// gives the UTF-16 name that TFileStream takes, Temp.Path("x") the path for the standard library.
class FileStreamTest : public testing::Test {
protected:
  void WriteFile(const std::string& Name, const std::string& Content) const {
    // The unnamed stream is destroyed at the end of the statement, so the content is on file and
    // the handle closed before a test opens it.
    std::ofstream(Temp.Path(Name), std::ios::binary) << Content;
  }
  std::string ReadFile(const std::string& Name) const {
    std::ifstream In(Temp.Path(Name), std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  }
  std::string Quoted(const std::string& Name) const { return "\"" + Temp.Path(Name).string() + "\". "; }

  test::TTempFolder Temp;
};

TEST_F(FileStreamTest, CreatesWritesAndReadsBack) {
  {
    // The inner block closes this stream before the file is reopened, since a second opener would
    // be refused.
    TFileStream Stream(Temp("data.bin"), fmCreate);
    Stream.WriteBuffer("hello world", 11);
    EXPECT_EQ(Stream.Size(), 11);
    EXPECT_EQ(Stream.FileName(), Temp("data.bin"));
  }
  TFileStream Stream(Temp("data.bin"), fmOpenRead);
  // Five bytes back from the end of 11 is position 6, where "world" starts.
  EXPECT_EQ(Stream.Seek(-5, soEnd), 6);
  char Got[5] = {};
  Stream.ReadBuffer(Got, 5);
  EXPECT_EQ(std::string(Got, 5), "world");
  // At the end of the file Read reports 0 bytes and raises nothing.
  EXPECT_EQ(Stream.Read(Got, 5), 0);
}

TEST_F(FileStreamTest, CreateEmptiesAnExistingFile) {
  WriteFile("old.bin", "old content");
  TFileStream Stream(Temp("old.bin"), fmCreate);
  EXPECT_EQ(Stream.Size(), 0);
}

TEST_F(FileStreamTest, ReadWriteKeepsTheContentAndWritesInPlace) {
  WriteFile("rw.bin", "abcdef");
  {
    TFileStream Stream(Temp("rw.bin"), fmOpenReadWrite);
    Stream.SetPosition(2);
    Stream.WriteBuffer("XY", 2);
  }
  EXPECT_EQ(ReadFile("rw.bin"), "abXYef");
}

TEST_F(FileStreamTest, ReadOnlyStreamRefusesWrites) {
  WriteFile("ro.bin", "abc");
  TFileStream Stream(Temp("ro.bin"), fmOpenRead);
  // Write reports how much it wrote, here 0, while WriteBuffer turns the same shortfall into an
  // exception.
  EXPECT_EQ(Stream.Write("x", 1), 0);
  ExpectError<EWriteError>([&] { Stream.WriteBuffer("x", 1); }, "Stream write error");
  EXPECT_EQ(ReadFile("ro.bin"), "abc");
}

TEST_F(FileStreamTest, ASeekPastTheEndLeavesAZeroGapForTheNextWrite) {
  TFileStream Stream(Temp("gap.bin"), fmCreate);
  Stream.WriteBuffer("a", 1);
  // One byte is written, so three further on is position 4, and the file ends up five bytes long.
  EXPECT_EQ(Stream.Seek(3, soCurrent), 4);
  Stream.WriteBuffer("b", 1);
  // The length is given because the text contains nulls. The file is read while the stream is
  // still open, so a write must reach it at once and not wait in a buffer.
  EXPECT_EQ(ReadFile("gap.bin"), std::string("a\0\0\0b", 5));
}

TEST_F(FileStreamTest, ASeekBeforeTheStartIsRefused) {
  TFileStream Stream(Temp("neg.bin"), fmCreate);
  Stream.WriteBuffer("abc", 3);
  ExpectError<EStreamError>([&] { Stream.Seek(-1, soBeginning); }, "Invalid stream position");
  // The size is 3, so this would land on -1. A refused seek must also leave the position where it
  // was, which the last check proves.
  ExpectError<EStreamError>([&] { Stream.Seek(-4, soEnd); }, "Invalid stream position");
  EXPECT_EQ(Stream.Position(), 3);
}

TEST_F(FileStreamTest, SeeksBeyondFourGigabytes) {
  TFileStream Stream(Temp("big.bin"), fmCreate);
  // 5368709120, beyond what 32 bits hold; the value is made 64 bits wide before the shift. The
  // skipped range is not written.
  const int64_t Far = int64_t{5} << 30;
  EXPECT_EQ(Stream.Seek(Far, soBeginning), Far);
  Stream.WriteBuffer("z", 1);
  EXPECT_EQ(Stream.Size(), Far + 1);
  EXPECT_EQ(Stream.Seek(-1, soEnd), Far);
}

TEST_F(FileStreamTest, TruncateCutsOrExtendsAtThePosition) {
  TFileStream Stream(Temp("cut.bin"), fmCreate);
  Stream.WriteBuffer("0123456789", 10);
  Stream.SetPosition(4);
  Stream.Truncate();
  EXPECT_EQ(Stream.Size(), 4);
  // Position 6 lies past the new end of 4, so this Truncate lengthens the file by two zero bytes.
  Stream.SetPosition(6);
  Stream.Truncate();
  EXPECT_EQ(Stream.Size(), 6);
  EXPECT_EQ(ReadFile("cut.bin"), std::string("0123\0\0", 6));
}

TEST_F(FileStreamTest, LastWriteTimeIsTheModificationTimeInLocalTime) {
  WriteFile("dated.bin", "x");
  const std::time_t When = 1315000000;  // 2011-09-02, far from any clock change
  std::filesystem::last_write_time(
      Temp.Path("dated.bin").string(),
      std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(When)));
  TFileStream Stream(Temp("dated.bin"), fmOpenRead);
  EXPECT_EQ(Stream.LastWriteTime(), LocalTimeOf(When));
}

// IsCreate selects the exception type and the first words of the message; Reason is the system's
// text at its end.
struct TOpenFailure {
  const char* Name;
  TFileMode Mode;
  bool IsCreate;
  const char* Reason;
};

TEST_F(FileStreamTest, OpenFailuresNameThePathAndTheReason) {
  // On Linux a plain open for reading succeeds on a directory, so the refusal of "folder" with
  // fmOpenRead needs a check beyond that call.
  std::filesystem::create_directory(Temp.Path() / "folder");
  const TOpenFailure Cases[] = {
      {"missing.bin", fmOpenRead, false, "No such file or directory"},
      {"missing.bin", fmOpenReadWrite, false, "No such file or directory"},
      {"no/such/folder.bin", fmCreate, true, "No such file or directory"},
      {"folder", fmOpenRead, false, "Is a directory"},
      {"folder", fmOpenReadWrite, false, "Is a directory"},
      {"folder", fmCreate, true, "Is a directory"},
      {"caf\xC3\xA9.bin", fmOpenRead, false, "No such file or directory"},
  };
  for (const TOpenFailure& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const auto Open = [&] { TFileStream Stream(Temp(Case.Name), Case.Mode); };
    if (Case.IsCreate) {
      ExpectError<EFCreateError>(Open, "Cannot create file " + Quoted(Case.Name) + Case.Reason);
    } else {
      ExpectError<EFOpenError>(Open, "Cannot open file " + Quoted(Case.Name) + Case.Reason);
    }
  }
}

TEST_F(FileStreamTest, ANameWithANulIsRefusedRatherThanCutShort) {
  WriteFile("a", "keep");
  // A C string would end at the null and name the existing file "a", which fmCreate would then
  // empty. The final check shows that its content survived.
  std::u16string Name = Temp("a");
  Name += u'\0';
  Name += u"b";
  ExpectError<EFCreateError>([&] { TFileStream Stream(Name, fmCreate); },
                             "Cannot create file \"" + Temp.Path("a").string() + std::string(1, '\0') +
                                 "b\". Illegal characters in path");
  EXPECT_EQ(ReadFile("a"), "keep");
}

TEST_F(FileStreamTest, AnUnknownModeIsRefused) {
  WriteFile("a", "x");
  ExpectError<EArgumentOutOfRange>([&] { TFileStream Stream(Temp("a"), 0x0001); }, "Argument out of range");
}

// Runs all nine pairs of the three modes. None of them asks for sharing, so even two readers
// exclude each other.
class HeldFileTest : public FileStreamTest,
                     public testing::WithParamInterface<std::tuple<TFileMode, TFileMode>> {};

TEST_P(HeldFileTest, ASecondOpenerIsRefusedAndTheFileKept) {
  const auto [FirstMode, SecondMode] = GetParam();
  WriteFile("held.bin", "precious");
  {
    TFileStream First(Temp("held.bin"), FirstMode);
    const auto Open = [&] { TFileStream Second(Temp("held.bin"), SecondMode); };
    const std::string Reason = Quoted("held.bin") + "The file is in use by another process";
    // The mode of the second opener decides the error, whatever the first one uses.
    if (SecondMode == fmCreate) {
      ExpectError<EFCreateError>(Open, "Cannot create file " + Reason);
    } else {
      ExpectError<EFOpenError>(Open, "Cannot open file " + Reason);
    }
    // A first opener with fmCreate has already emptied the file. In the other pairs the content
    // must survive, so a refused fmCreate may not truncate before it knows that the file is free.
    if (FirstMode != fmCreate) {
      EXPECT_EQ(ReadFile("held.bin"), "precious");
    }
  }
  // Released on destruction.
  TFileStream Again(Temp("held.bin"), SecondMode);
}

// Test names may hold only letters, digits and underscores, so the modes are spelled out, as in
// "ReadThenCreate".
std::string ModeName(TFileMode Mode) {
  return Mode == fmCreate ? "Create" : Mode == fmOpenReadWrite ? "ReadWrite" : "Read";
}

INSTANTIATE_TEST_SUITE_P(Modes, HeldFileTest,
                         testing::Combine(testing::Values(fmOpenRead, fmOpenReadWrite, fmCreate),
                                          testing::Values(fmOpenRead, fmOpenReadWrite, fmCreate)),
                         [](const auto& Info) {
                           return ModeName(std::get<0>(Info.param)) + "Then" + ModeName(std::get<1>(Info.param));
                         });

// Sharing works only if both sides ask for it: two readers with fmShareDenyWrite coexist, but a
// writer is kept out while they are open. The reverse is checked after the block, where a writer
// holds the file and a sharing reader is refused.
TEST_F(FileStreamTest, SharedReadersHoldAFileTogetherAndKeepOthersOut) {
  WriteFile("shared.bin", "precious");
  constexpr TFileMode Shared = fmOpenRead | fmShareDenyWrite;
  const std::string Reason = Quoted("shared.bin") + "The file is in use by another process";
  {
    TFileStream First(Temp("shared.bin"), Shared);
    TFileStream Second(Temp("shared.bin"), Shared);
    uint8_t Byte = 0;
    // Reading a byte shows that the second stream is usable and not merely constructed.
    EXPECT_EQ(Second.Read(&Byte, 1), 1);
    ExpectError<EFOpenError>([&] { TFileStream Writer(Temp("shared.bin"), fmOpenReadWrite); },
                             "Cannot open file " + Reason);
    ExpectError<EFCreateError>([&] { TFileStream Writer(Temp("shared.bin"), fmCreate); },
                               "Cannot create file " + Reason);
  }
  TFileStream Writer(Temp("shared.bin"), fmOpenReadWrite);
  ExpectError<EFOpenError>([&] { TFileStream Reader(Temp("shared.bin"), Shared); }, "Cannot open file " + Reason);
}

TEST_F(FileStreamTest, AFullDeviceEndsInAWriteErrorThatSaysSo) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // Writes to this device fail as if the disk were full. Here Write itself must raise the error
  // with the system's reason, unlike on a read-only stream, where it returns 0.
  TFileStream Stream(u"/dev/full", fmOpenReadWrite);
  ExpectError<EWriteError>([&] { Stream.Write("x", 1); }, "No space left on device");
  ExpectError<EWriteError>([&] { Stream.WriteBuffer("x", 1); }, "No space left on device");
}

}  // namespace
}  // namespace corvane
