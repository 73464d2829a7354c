// Faults while an archive is opened and while it is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/ZipFile.hpp"
#include "tests/faults/FaultFixtures.hpp"
#include "tests/faults/FaultSweep.hpp"

namespace corvane::test {
namespace {

std::vector<std::u16string> NamesOf(const std::vector<TExpectedEntry>& Entries) {
  std::vector<std::u16string> Names;
  for (const TExpectedEntry& Entry : Entries) Names.push_back(Entry.Name);
  return Names;
}

class OpenFaults : public ::testing::TestWithParam<TZipMode> {};

// A failed open leaves the object closed and the caller's stream as it was.
TEST_P(OpenFaults, LeaveTheObjectClosedAndTheStreamAlone) {
  const TZipMode Mode = GetParam();
  SweepFaults([&](const TFaultPlan& Plan) {
    // The stream is declared before the archive object, so it is destroyed after it and outlives
    // every use Zip makes of it.
    TFaultStream Stream(SampleArchive());
    TZipFile Zip;
    Stream.Arm(Plan);
    const bool Failed = Attempt(Plan, Stream, [&] { Zip.Open(Stream, Mode); });
    // Disarmed before the checks, so that no later call is counted or made to fail. Calls still
    // returns the numbers from the attempt.
    Stream.Disarm();
    if (Failed) {
      EXPECT_EQ(Zip.Mode(), zmClosed);
      // The name is in the sample archive, so finding it here would mean that a half-read
      // directory was left behind.
      EXPECT_EQ(Zip.IndexOf(u"dir/"), -1);
    } else {
      EXPECT_EQ(Zip.Mode(), Mode);
      // Opening for writing starts a new archive, so the sample's names are not expected in that
      // mode.
      if (Mode != zmWrite) {
        EXPECT_EQ(Zip.FileNames(), NamesOf(SampleEntries()));
      }
    }
    // Holds for each mode, even zmWrite and even when the open succeeds: opening by itself must
    // not change a byte.
    EXPECT_EQ(Stream.Bytes(), SampleArchive());
    return Stream.Calls();
  });
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OpenFaults, ::testing::Values(zmRead, zmReadWrite, zmWrite), [](const auto& Info) {
      // The name becomes part of the test's name, where GoogleTest takes only letters, digits and
      // underscores and wants each one unique.
      return std::string(Info.param == zmRead ? "Read" : Info.param == zmReadWrite ? "ReadWrite" : "Write");
    });

// Close always ends closed; when it fails, the entries written before it are still there.
void SweepClose(const std::function<void(TZipFile&, TFaultStream&)>& Fill,
                const std::vector<TExpectedEntry>& Expected) {
  SweepFaults([&](const TFaultPlan& Plan) {
    TFaultStream Stream;
    TZipFile Zip;
    // Filling happens before the stream is armed, so the sweep counts and strikes the calls of
    // Close alone.
    Fill(Zip, Stream);
    // Taken while Zip is still open, because the entry list comes from it, and before Close can
    // touch the stream.
    const TBytes Before = EntriesOf(Zip, Stream.Bytes());
    Stream.Arm(Plan);
    const bool Failed = Attempt(Plan, Stream, [&] { Zip.Close(); });
    Stream.Disarm();
    EXPECT_EQ(Zip.Mode(), zmClosed);
    if (Failed) {
      // Only the beginning is compared, since a failed Close may have left part of a directory
      // after the entries. The size check keeps std::equal inside the stream's bytes.
      EXPECT_TRUE(Stream.Bytes().size() >= Before.size() &&
                  std::equal(Before.begin(), Before.end(), Stream.Bytes().begin()));
    } else {
      ExpectArchiveHolds(Stream.Bytes(), Expected);
    }
    return Stream.Calls();
  });
}

TEST(CloseFaults, OfANewArchiveKeepTheEntriesWritten) {
  const std::vector<TExpectedEntry> Expected = {{u"one.txt", TBytes(3000, 'x')}, {u"two.bin", TBytes{1, 2, 3}}};
  SweepClose(
      [&](TZipFile& Zip, TFaultStream& Stream) {
        Zip.Open(Stream, zmWrite);
        Zip.SetComment(u"a comment to write too");
        for (const TExpectedEntry& Entry : Expected) Zip.Add(Entry.Data, Entry.Name);
      },
      Expected);
}

TEST(CloseFaults, OfAnExtendedArchiveKeepTheEntriesWritten) {
  // A copy of the shared list, so that the added entry does not reach other tests. The closed
  // archive must hold the four old entries and then the new one.
  std::vector<TExpectedEntry> Expected = SampleEntries();
  Expected.push_back({u"added.txt", TBytes(100, 'a')});
  SweepClose(
      [&](TZipFile& Zip, TFaultStream& Stream) {
        // The sample has to be in the stream before Open, which reads the existing directory from
        // it.
        Stream.Bytes() = SampleArchive();
        Zip.Open(Stream, zmReadWrite);
        Zip.Add(Expected.back().Data, Expected.back().Name);
      },
      Expected);
}

}  // namespace
}  // namespace corvane::test
