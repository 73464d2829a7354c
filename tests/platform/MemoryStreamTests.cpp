// TMemoryStream, TBytesStream and TReadOnlyBytesStream.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "platform/Stream.hpp"
#include "tests/support/ExpectError.hpp"

namespace corvane {
namespace {

using test::ExpectError;

// Runs the three in-memory stream types over the same ten digits. The parameterized tests repeat
// each body for every entry of Kinds and reach the stream through TStream, so the types must agree
// on reading, seeking and refusing bad seeks. The plain tests then cover what sets them apart:
// growth with zero filling, writing through to the caller's vector, and refusing writes. Each byte
// of Digits equals its index, so an expected value can be read off the position.
const TBytes Digits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Each kind over the ten digits; Storage is where TBytesStream finds the caller's bytes.
struct TMemoryKind {
  const char* Name;
  // Storage comes by reference because a stream may go on using the caller's vector, which then
  // has to outlive the stream.
  std::unique_ptr<TStream> (*Make)(TBytes& Storage);
};

const TMemoryKind Kinds[] = {
    {"TMemoryStream",
     [](TBytes& Storage) -> std::unique_ptr<TStream> { return std::make_unique<TMemoryStream>(Storage); }},
    {"TBytesStream",
     [](TBytes& Storage) -> std::unique_ptr<TStream> { return std::make_unique<TBytesStream>(Storage); }},
    {"TReadOnlyBytesStream",
     [](TBytes& Storage) -> std::unique_ptr<TStream> { return std::make_unique<TReadOnlyBytesStream>(Storage); }},
};

class MemoryKindTest : public testing::TestWithParam<TMemoryKind> {
protected:
  // Must stay above Stream: members are initialized in this order and destroyed in reverse, so the
  // bytes exist before Make borrows them and are still there when the stream goes.
  TBytes Storage = Digits;
  std::unique_ptr<TStream> Stream = GetParam().Make(Storage);
};

INSTANTIATE_TEST_SUITE_P(Kinds, MemoryKindTest, testing::ValuesIn(Kinds), [](const auto& Info) {
  return std::string(Info.param.Name);
});

TEST_P(MemoryKindTest, ReadsUpToTheEndThenNothing) {
  uint8_t Buffer[8] = {};
  Stream->SetPosition(6);
  // From position 6 only 10 - 6 = 4 bytes remain. A short count is a normal result of Read, and 0
  // is how it reports the end.
  EXPECT_EQ(Stream->Read(Buffer, 8), 4);
  EXPECT_EQ(TBytes(Buffer, Buffer + 4), TBytes({6, 7, 8, 9}));
  EXPECT_EQ(Stream->Read(Buffer, 8), 0);
  EXPECT_EQ(Stream->Size(), 10);
}

struct TSeekCase {
  int64_t Offset;
  TSeekOrigin Origin;
  int64_t Expected;
};

TEST_P(MemoryKindTest, SeeksFromEachOrigin) {
  // Every case starts from position 4, so {2, soCurrent} gives 6 and {-4, soCurrent} lands exactly
  // on 0. A position past the ten bytes, such as 10 + 5 = 15, is accepted.
  const TSeekCase Cases[] = {
      {3, soBeginning, 3}, {0, soCurrent, 4}, {2, soCurrent, 6}, {-4, soCurrent, 0},
      {0, soEnd, 10},      {-10, soEnd, 0},   {5, soEnd, 15},    {1000, soBeginning, 1000},
  };
  for (const TSeekCase& Case : Cases) {
    Stream->SetPosition(4);
    EXPECT_EQ(Stream->Seek(Case.Offset, Case.Origin), Case.Expected)
        << Case.Offset << " from origin " << Case.Origin;
    EXPECT_EQ(Stream->Position(), Case.Expected);
  }
}

TEST_P(MemoryKindTest, ReadsNothingBeyondTheEnd) {
  // The marker value shows that a read returning 0 leaves the buffer untouched.
  uint8_t Byte = 0xAA;
  Stream->SetPosition(11);
  EXPECT_EQ(Stream->Read(&Byte, 1), 0);
  EXPECT_EQ(Byte, 0xAA);
}

TEST_P(MemoryKindTest, RefusesASeekBeforeTheStartAndStaysPut) {
  // From position 4, -5 would lead to -1, and so would -11 from the end at 10. With the largest
  // offset, 10 + INT64_MAX does not fit in 64 bits and must be refused instead of wrapping round.
  const TSeekCase Cases[] = {
      {-1, soBeginning, 0},
      {-5, soCurrent, 0},
      {-11, soEnd, 0},
      {std::numeric_limits<int64_t>::min(), soEnd, 0},
      {std::numeric_limits<int64_t>::max(), soEnd, 0},  // beyond the 64-bit range
  };
  for (const TSeekCase& Case : Cases) {
    Stream->SetPosition(4);
    ExpectError<EStreamError>([&] { Stream->Seek(Case.Offset, Case.Origin); }, "Invalid stream position");
    EXPECT_EQ(Stream->Position(), 4);
  }
}

TEST(MemoryStreamTest, WritesGrowAndFillAGapWithZeros) {
  TMemoryStream Stream;
  Stream.WriteBuffer("ab", 2);
  // Moving from 2 to 5 leaves bytes 2 to 4 unwritten, and the next write fills them with zeros.
  // The later write at 1 replaces one byte and does not cut off what follows.
  Stream.SetPosition(5);
  Stream.WriteBuffer("c", 1);
  Stream.SetPosition(1);
  Stream.WriteBuffer("X", 1);
  EXPECT_EQ(Stream.Bytes(), TBytes({'a', 'X', 0, 0, 0, 'c'}));
  EXPECT_EQ(Stream.Position(), 2);
}

TEST(MemoryStreamTest, ClearEmptiesAndRewinds) {
  TMemoryStream Stream(Digits);
  Stream.SetPosition(7);
  Stream.Clear();
  EXPECT_EQ(Stream.Size(), 0);
  EXPECT_EQ(Stream.Position(), 0);
}

TEST(MemoryStreamTest, RefusesAWriteThatNoVectorCouldHold) {
  TMemoryStream Stream;
  // Two bytes from here would end at INT64_MAX + 1. Write reports the refusal by returning 0, and
  // WriteBuffer turns that into an exception; neither may enlarge the stream.
  Stream.SetPosition(std::numeric_limits<int64_t>::max() - 1);
  EXPECT_EQ(Stream.Write("ab", 2), 0);
  ExpectError<EWriteError>([&] { Stream.WriteBuffer("ab", 2); }, "Stream write error");
  EXPECT_EQ(Stream.Size(), 0);
}

TEST(BytesStreamTest, WritesTheCallersBytesInPlace) {
  TBytes Bytes = {1, 2, 3};
  // An unchanged address shows that a write within the current size reuses the vector's buffer. It
  // is not compared after the second write, since growing may move the buffer.
  const uint8_t* Before = Bytes.data();
  TBytesStream Stream(Bytes);
  Stream.SetPosition(1);
  Stream.WriteBuffer("\x09", 1);
  EXPECT_EQ(Bytes, TBytes({1, 9, 3}));
  EXPECT_EQ(Bytes.data(), Before);

  Stream.SetPosition(5);
  Stream.WriteBuffer("\x07\x08", 2);
  EXPECT_EQ(Bytes, TBytes({1, 9, 3, 0, 0, 7, 8}));
  EXPECT_EQ(Stream.Size(), 7);
}

TEST(BytesStreamTest, SeesChangesTheCallerMakes) {
  TBytes Bytes = {1, 2};
  TBytesStream Stream(Bytes);
  // This may reallocate, so a data pointer or size remembered when the stream was made would be
  // out of date.
  Bytes.push_back(3);
  uint8_t Got[3] = {};
  Stream.ReadBuffer(Got, 3);
  EXPECT_EQ(TBytes(Got, Got + 3), Bytes);
}

TEST(ReadOnlyBytesStreamTest, RefusesWrites) {
  const TBytes Bytes = Digits;
  TReadOnlyBytesStream Stream(Bytes);
  EXPECT_EQ(Stream.Write("a", 1), 0);
  ExpectError<EWriteError>([&] { Stream.WriteBuffer("a", 1); }, "Stream write error");
  EXPECT_EQ(Bytes, Digits);
  EXPECT_EQ(Stream.Position(), 0);
}

TEST(ReadOnlyBytesStreamTest, ReadsARawRange) {
  const uint8_t Raw[] = {'h', 'e', 'l', 'l', 'o'};
  TReadOnlyBytesStream Stream(Raw + 1, 3);
  uint8_t Got[4] = {};
  EXPECT_EQ(Stream.Read(Got, 4), 3);
  EXPECT_EQ(TBytes(Got, Got + 3), TBytes({'e', 'l', 'l'}));
}

}  // namespace
}  // namespace corvane
