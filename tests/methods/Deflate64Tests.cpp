// The Deflate64 inflater on streams built bit by bit: stored and fixed blocks, length code 285
// with its 16 extra bits, distance codes 30 and 31, and each damaged form with its message; every
// stream also through a source that gives one byte at a time. 7-Zip's own output is read in
// PeerMethodTests.
#include <gtest/gtest.h>

#include "archive/codec/deflate/Deflate64Stream.hpp"
#include "archive/ZStream.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {
namespace {

// Deflate's bit order: values first bit lowest, Huffman codes first bit highest.
class TBitWriter {
public:
  TBitWriter& Bits(uint32_t Value, unsigned Count) {
    for (unsigned I = 0; I < Count; ++I) Bit((Value >> I) & 1);
    return *this;
  }
  TBitWriter& Code(uint32_t Code, unsigned Length) {
    for (unsigned I = Length; I-- > 0;) Bit((Code >> I) & 1);
    return *this;
  }
  // A fixed-code literal or length symbol.
  TBitWriter& Fixed(unsigned Symbol) {
    if (Symbol < 144) return Code(0x30 + Symbol, 8);
    if (Symbol < 256) return Code(0x190 + Symbol - 144, 9);
    if (Symbol < 280) return Code(Symbol - 256, 7);
    return Code(0xC0 + Symbol - 280, 8);
  }
  TBitWriter& Stored(const TBytes& Data, bool Final) {
    Bits(Final ? 1 : 0, 1).Bits(0, 2);
    while (FCount % 8 != 0) Bit(0);
    Bits(static_cast<uint32_t>(Data.size()), 16).Bits(static_cast<uint32_t>(~Data.size()) & 0xFFFF, 16);
    for (const uint8_t Byte : Data) Bits(Byte, 8);
    return *this;
  }
  TBytes Bytes() const { return FBytes; }

private:
  void Bit(uint32_t Value) {
    if (FCount % 8 == 0) FBytes.push_back(0);
    FBytes.back() |= static_cast<uint8_t>(Value << (FCount % 8));
    ++FCount;
  }
  TBytes FBytes;
  size_t FCount = 0;
};

// Gives at most one byte a read, so every step of the inflater is cut off at each byte.
class TTrickleStream final : public TStream {
public:
  explicit TTrickleStream(const TBytes& Bytes) : FInner(Bytes) {}
  int32_t Read(void* Buffer, int32_t Count) override { return FInner.Read(Buffer, std::min(Count, 1)); }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FInner.Seek(Offset, Origin); }

private:
  TReadOnlyBytesStream FInner;
};

template <typename TSource>
TBytes Inflated(const TBytes& Data, int64_t* Left = nullptr) {
  TSource Source(Data);
  TDeflate64Stream Stream(Source);
  TBytes Out;
  uint8_t Buffer[5000];
  while (const int32_t Got = Stream.Read(Buffer, sizeof Buffer)) Out.insert(Out.end(), Buffer, Buffer + Got);
  if (Left) *Left = Source.Position();
  return Out;
}

// A repeat of Length bytes from Distance back, as a model of what the inflater must make.
void Repeat(TBytes& Out, size_t Length, size_t Distance) {
  for (size_t I = 0; I < Length; ++I) Out.push_back(Out[Out.size() - Distance]);
}

struct TStreamCase {
  const char* Case;
  TBytes Data;
  TBytes Plain;
};

std::vector<TStreamCase> GoodStreams() {
  std::vector<TStreamCase> Cases;
  const TBytes Text = BytesOf("stored bytes");
  Cases.push_back({"stored", TBitWriter().Stored(Text, true).Bytes(), Text});

  // 'a', then code 285 with 16 extra bits: a length of 3 + 40000 from one back.
  TBytes Run = BytesOf("a");
  Repeat(Run, 40003, 1);
  Cases.push_back(
      {"length 285",
       TBitWriter().Bits(1, 1).Bits(1, 2).Fixed('a').Fixed(285).Bits(40000, 16).Code(0, 5).Fixed(256).Bytes(),
       Run});

  // 70,000 bytes of history in two stored blocks, then distance 31 at 65,536 and 30 at 32,774.
  const TBytes First = MixedData(40000, 1);
  const TBytes Second = MixedData(30000, 2);
  TBytes Far = First;
  Far.insert(Far.end(), Second.begin(), Second.end());
  Repeat(Far, 3, 65536);
  Repeat(Far, 10, 32774);
  Cases.push_back(
      {"distance 30 and 31",
       TBitWriter()
           .Stored(First, false)
           .Stored(Second, false)
           .Bits(1, 1)
           .Bits(1, 2)
           .Fixed(285)
           .Bits(0, 16)
           .Code(31, 5)
           .Bits(16383, 14)
           .Fixed(264)
           .Code(30, 5)
           .Bits(5, 14)
           .Fixed(256)
           .Bytes(),
       Far});
  return Cases;
}

TEST(Deflate64, InflatesEachFormWhateverTheInputCuts) {
  for (const TStreamCase& Case : GoodStreams()) {
    SCOPED_TRACE(Case.Case);
    TBytes Data = Case.Data;
    const auto End = static_cast<int64_t>(Data.size());
    Data.push_back(0xEE);  // past the end: left in the source
    int64_t Left = 0;
    EXPECT_EQ(Inflated<TReadOnlyBytesStream>(Data, &Left), Case.Plain);
    EXPECT_EQ(Left, End);
    EXPECT_EQ(Inflated<TTrickleStream>(Data, &Left), Case.Plain);
    EXPECT_EQ(Left, End);
  }
}

TEST(Deflate64, EndsWithTheInputWhenCutShort) {
  const TStreamCase Case = GoodStreams()[2];
  const TBytes Cut(Case.Data.begin(), Case.Data.begin() + 50000);
  const TBytes Out = Inflated<TTrickleStream>(Cut);
  ASSERT_LT(Out.size(), Case.Plain.size());
  EXPECT_TRUE(std::equal(Out.begin(), Out.end(), Case.Plain.begin()));
}

TEST(Deflate64, DamagedStreamsRaiseTheirMessage) {
  const struct {
    const char* Case;
    TBytes Data;
    std::string Message;
  } Cases[] = {
      {"block type 3", TBitWriter().Bits(1, 1).Bits(3, 2).Bytes(), "invalid block type"},
      {"stored lengths", {0x01, 0x05, 0x00, 0x00, 0x00}, "invalid stored block lengths"},
      {"too far back", TBitWriter().Bits(1, 1).Bits(1, 2).Fixed('a').Fixed(257).Code(1, 5).Bytes(),
       "invalid distance too far back"},
      {"literal code 286", TBitWriter().Bits(1, 1).Bits(1, 2).Fixed(286).Bits(0, 16).Bytes(),
       "invalid literal/length code"},
      {"287 literal codes",
       TBitWriter().Bits(1, 1).Bits(2, 2).Bits(30, 5).Bits(0, 5).Bits(0, 4).Bits(0, 32).Bytes(),
       "too many length or distance symbols"},
      // Code lengths 1, 1 and 1: more codes of one bit than there is room for.
      {"oversubscribed",
       TBitWriter()
           .Bits(1, 1)
           .Bits(2, 2)
           .Bits(0, 5)
           .Bits(0, 5)
           .Bits(0, 4)
           .Bits(1, 3)
           .Bits(1, 3)
           .Bits(1, 3)
           .Bits(0, 3)
           .Bits(0, 32)
           .Bytes(),
       "invalid code lengths set"},
      // Symbol 16 (repeat the last length) as the first length.
      {"repeat first",
       TBitWriter()
           .Bits(1, 1)
           .Bits(2, 2)
           .Bits(0, 5)
           .Bits(0, 5)
           .Bits(0, 4)
           .Bits(1, 3)
           .Bits(0, 3)
           .Bits(0, 3)
           .Bits(1, 3)
           .Code(1, 1)
           .Bits(0, 2)
           .Bits(0, 16)
           .Bytes(),
       "invalid bit length repeat"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Case);
    ExpectError<EZDecompressionError>([&] { Inflated<TReadOnlyBytesStream>(Case.Data); }, Case.Message);
    ExpectError<EZDecompressionError>([&] { Inflated<TTrickleStream>(Case.Data); }, Case.Message);
  }
}

}  // namespace
}  // namespace corvane::test
