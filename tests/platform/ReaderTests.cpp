// Second readers of a stream (OpenReader): their own position, the same bytes, no writes.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "platform/Stream.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane {
namespace {

// Checks that OpenReader gives readers with positions of their own over a file's or a memory
// stream's bytes, and that Truncate cuts at the current position. ReadAll takes the size, rewinds
// and reads everything, so it moves the stream it is given; the tests therefore hand it a reader
// and not the stream under test.
std::string ReadAll(TStream& Stream) {
  std::string Text(static_cast<size_t>(Stream.Size()), '\0');
  Stream.SetPosition(0);
  Stream.ReadBuffer(Text.data(), static_cast<int64_t>(Text.size()));
  return Text;
}

TEST(Reader, AFileReaderReadsBesideTheStreamAtPositionsOfItsOwn) {
  test::TTempFolder Temp;
  std::ofstream(Temp.Path("f.bin"), std::ios::binary) << "0123456789";
  TFileStream File(Temp("f.bin"), fmOpenRead);
  File.SetPosition(7);
  const std::unique_ptr<TStream> Reader = File.OpenReader();
  ASSERT_NE(Reader, nullptr);
  EXPECT_EQ(Reader->Position(), 0);
  EXPECT_EQ(Reader->Size(), 10);
  char Got[4] = {};
  Reader->Seek(2, soBeginning);
  EXPECT_EQ(Reader->Read(Got, 3), 3);
  EXPECT_EQ(std::string(Got, 3), "234");
  EXPECT_EQ(File.Position(), 7) << "the stream's own position stays where it was";
  // Three bytes remain after position 7, so asking for 4 returns 3. With a shared position this
  // read would go on from 5, where the reader stopped.
  EXPECT_EQ(File.Read(Got, 4), 3);
  EXPECT_EQ(std::string(Got, 3), "789");
  EXPECT_EQ(Reader->Write("x", 1), 0);
  EXPECT_EQ(ReadAll(*Reader), "0123456789");
}

TEST(Reader, ThreadsReadOneFileAtOnce) {
  test::TTempFolder Temp;
  std::string Content;
  // The letters repeat every 26 bytes, so a read thrown off by another thread's position would
  // show as shifted or mixed text.
  for (int I = 0; I < 100000; ++I) Content += static_cast<char>('a' + I % 26);
  std::ofstream(Temp.Path("f.bin"), std::ios::binary) << Content;
  TFileStream File(Temp("f.bin"), fmOpenRead);
  // Sized before the threads start, so the strings they write to do not move.
  std::vector<std::string> Read(8);
  {
    // A jthread joins when destroyed, so the end of this block waits for all eight threads before
    // the results are compared.
    std::vector<std::jthread> Threads;
    // Text is a reference, so each lambda writes to its own string in Read and not to a shared
    // loop variable.
    for (std::string& Text : Read) Threads.emplace_back([&] { Text = ReadAll(*File.OpenReader()); });
  }
  for (const std::string& Text : Read) EXPECT_EQ(Text, Content);
}

TEST(Reader, MemoryAndBytesStreamsGiveReadersOfTheirBytes) {
  TMemoryStream Memory(TBytes{'a', 'b', 'c'});
  EXPECT_EQ(ReadAll(*Memory.OpenReader()), "abc");
  TBytes Bytes{'x', 'y'};
  TBytesStream Borrowed(Bytes);
  EXPECT_EQ(ReadAll(*Borrowed.OpenReader()), "xy");
  TReadOnlyBytesStream Constant(Bytes);
  // Moved off 0 so that a reader inheriting this position would be noticed.
  Constant.SetPosition(1);
  const std::unique_ptr<TStream> Reader = Constant.OpenReader();
  EXPECT_EQ(Reader->Position(), 0);
  EXPECT_EQ(ReadAll(*Reader), "xy");
}

TEST(Truncate, CutsMemoryAndBytesStreamsAtTheirPosition) {
  TMemoryStream Memory(TBytes{'a', 'b', 'c', 'd'});
  Memory.SetPosition(2);
  Memory.Truncate();
  EXPECT_EQ(Memory.Bytes(), (TBytes{'a', 'b'}));
  TBytes Bytes{'x', 'y', 'z'};
  TBytesStream Borrowed(Bytes);
  Borrowed.SetPosition(1);
  // The cut reaches the borrowed vector itself: Bytes shrinks from three bytes to one.
  Borrowed.Truncate();
  EXPECT_EQ(Bytes, (TBytes{'x'}));
}

}  // namespace
}  // namespace corvane
