#include "archive/codec/deflate/FinalBlock.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "archive/ZStream.hpp"
#include "archive/codec/deflate/DeflateAlphabet.hpp"

namespace corvane {

namespace {

using deflate::EndOfBlock;
using deflate::MaxCodeLength;

constexpr unsigned MaxLitLenSymbols = 288;
constexpr unsigned MaxDistSymbols = 32;
// The most bits one literal or match takes: its code, its length's extra bits, the distance's
// code and extra bits.
constexpr unsigned SymbolBits = 15 + 5 + 15 + 13;
// Past its end the stream reads as zeros, as far as one refill may look ahead; beyond that the
// walk has run off the data.
constexpr size_t Lookahead = 8;

constexpr std::array<uint16_t, 29> LengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> DistBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                               33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> DistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

[[noreturn]] void DataError() { throw EZDecompressionError("data error"); }

// Bits least significant first, as deflate packs them.
class TBitReader {
public:
  TBitReader(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}

  // At least Count bits, Count up to 56, are in the buffer after it.
  void Ensure(unsigned Count) {
    if (FHave < Count) Refill();
  }
  uint32_t Peek(unsigned Count) const { return static_cast<uint32_t>(FBits & ((uint64_t{1} << Count) - 1)); }
  void Skip(unsigned Count) {
    FBits >>= Count;
    FHave -= Count;
  }
  uint32_t Take(unsigned Count) {
    Ensure(Count);
    const uint32_t Value = Peek(Count);
    Skip(Count);
    return Value;
  }
  size_t Position() const { return FNext * 8 - FHave; }
  // Skips to the next byte boundary and then Count bytes, as a stored block's data.
  void SkipBytes(size_t Count) {
    const size_t Byte = (Position() + 7) / 8;
    if (Count > FSize || Byte > FSize - Count) DataError();
    FNext = Byte + Count;
    FBits = 0;
    FHave = 0;
  }

private:
  void Refill() {
    if constexpr (std::endian::native == std::endian::little) {
      if (FNext + sizeof(uint64_t) <= FSize) {
        // The bits above the ones counted are the next bytes', loaded again by the next refill.
        uint64_t Word = 0;
        std::memcpy(&Word, FData + FNext, sizeof Word);
        FBits |= Word << FHave;
        const unsigned Bytes = (63 - FHave) / 8;
        FNext += Bytes;
        FHave += Bytes * 8;
        return;
      }
    }
    for (; FHave <= 56; FHave += 8, ++FNext) {
      if (FNext >= FSize + Lookahead) DataError();
      FBits |= static_cast<uint64_t>(FNext < FSize ? FData[FNext] : 0) << FHave;
    }
  }

  const uint8_t* FData;
  size_t FSize;
  size_t FNext = 0;
  uint64_t FBits = 0;
  unsigned FHave = 0;
};

// A canonical Huffman code as one table indexed by the next bits of the stream, as many as its
// longest code has: each entry holds the symbol and its code's length, 0 where no code begins so.
class THuffmanCode {
public:
  void Build(const uint8_t* Lengths, unsigned Count) {
    std::array<uint16_t, MaxCodeLength + 1> PerLength{};
    for (unsigned Symbol = 0; Symbol < Count; ++Symbol) ++PerLength[Lengths[Symbol]];
    PerLength[0] = 0;
    FBits = 1;
    std::array<uint32_t, MaxCodeLength + 1> Next{};
    int Left = 1;
    for (unsigned Length = 1; Length <= MaxCodeLength; ++Length) {
      Left = Left * 2 - PerLength[Length];
      if (Left < 0) DataError();  // more codes than the lengths allow
      if (PerLength[Length] != 0) FBits = Length;
      Next[Length] = (Length == 1 ? 0 : (Next[Length - 1] + PerLength[Length - 1]) << 1);
    }
    const size_t Size = size_t{1} << FBits;
    std::fill_n(FEntries.begin(), Size, uint16_t{0});
    for (unsigned Symbol = 0; Symbol < Count; ++Symbol) {
      const unsigned Length = Lengths[Symbol];
      if (Length == 0) continue;
      // The stream holds a code's bits from its most significant one: the table, its reversal.
      const uint32_t Code = Next[Length]++;
      uint32_t Reversed = 0;
      for (unsigned Bit = 0; Bit < Length; ++Bit) Reversed |= ((Code >> Bit) & 1) << (Length - 1 - Bit);
      for (size_t Index = Reversed; Index < Size; Index += size_t{1} << Length)
        FEntries[Index] = static_cast<uint16_t>(Symbol << 4 | Length);
    }
  }
  // The reader must hold as many bits as the longest code.
  unsigned Decode(TBitReader& Bits) const {
    const uint16_t Entry = FEntries[Bits.Peek(FBits)];
    if ((Entry & 15) == 0) DataError();
    Bits.Skip(Entry & 15);
    return Entry >> 4;
  }

private:
  std::array<uint16_t, size_t{1} << MaxCodeLength> FEntries;
  unsigned FBits = 1;
};

struct TBlockCodes {
  THuffmanCode LitLen;
  THuffmanCode Dist;
};

void ReadFixedCodes(TBlockCodes& Codes) {
  std::array<uint8_t, MaxLitLenSymbols> Lengths{};
  std::fill(Lengths.begin(), Lengths.begin() + 144, uint8_t{8});
  std::fill(Lengths.begin() + 144, Lengths.begin() + 256, uint8_t{9});
  std::fill(Lengths.begin() + 256, Lengths.begin() + 280, uint8_t{7});
  std::fill(Lengths.begin() + 280, Lengths.end(), uint8_t{8});
  Codes.LitLen.Build(Lengths.data(), MaxLitLenSymbols);
  std::fill_n(Lengths.begin(), MaxDistSymbols, uint8_t{5});
  Codes.Dist.Build(Lengths.data(), MaxDistSymbols);
}

void ReadDynamicCodes(TBitReader& Bits, TBlockCodes& Codes) {
  const unsigned LitLenCount = Bits.Take(5) + deflate::FirstLengthSymbol;
  const unsigned DistCount = Bits.Take(5) + 1;
  const unsigned PrecodeCount = Bits.Take(4) + 4;
  if (LitLenCount > 286 || DistCount > 30) DataError();
  std::array<uint8_t, deflate::CodeLengthSymbols> PrecodeLengths{};
  for (unsigned Index = 0; Index < PrecodeCount; ++Index) PrecodeLengths[deflate::CodeLengthOrder[Index]] = Bits.Take(3);
  THuffmanCode& Precode = Codes.Dist;  // free until the lengths are read
  Precode.Build(PrecodeLengths.data(), deflate::CodeLengthSymbols);
  std::array<uint8_t, MaxLitLenSymbols + MaxDistSymbols> Lengths{};
  const unsigned Total = LitLenCount + DistCount;
  for (unsigned Index = 0; Index < Total;) {
    Bits.Ensure(MaxCodeLength + 7);
    const unsigned Symbol = Precode.Decode(Bits);
    if (Symbol < 16) {
      Lengths[Index++] = static_cast<uint8_t>(Symbol);
      continue;
    }
    uint8_t Repeated = 0;
    unsigned Times = 0;
    if (Symbol == 16) {
      if (Index == 0) DataError();
      Repeated = Lengths[Index - 1];
      Times = 3 + Bits.Take(2);
    } else {
      Times = Symbol == 17 ? 3 + Bits.Take(3) : 11 + Bits.Take(7);
    }
    if (Times > Total - Index) DataError();
    std::fill_n(Lengths.begin() + Index, Times, Repeated);
    Index += Times;
  }
  if (Lengths[EndOfBlock] == 0) DataError();
  Codes.LitLen.Build(Lengths.data(), LitLenCount);
  Codes.Dist.Build(Lengths.data() + LitLenCount, DistCount);
}

// Walks one coded block to its end code; Made counts the bytes it would make.
void WalkCodedBlock(TBitReader& Bits, const TBlockCodes& Codes, uint64_t& Made) {
  for (;;) {
    Bits.Ensure(SymbolBits);
    const unsigned Symbol = Codes.LitLen.Decode(Bits);
    if (Symbol < EndOfBlock) {
      ++Made;
      continue;
    }
    if (Symbol == EndOfBlock) return;
    const unsigned Length = Symbol - deflate::FirstLengthSymbol;
    if (Length >= LengthBase.size()) DataError();
    const uint64_t Before = Made;
    Made += LengthBase[Length] + Bits.Take(LengthExtra[Length]);
    const unsigned Dist = Codes.Dist.Decode(Bits);
    if (Dist >= DistBase.size()) DataError();
    if (DistBase[Dist] + Bits.Take(DistExtra[Dist]) > Before) DataError();  // before the stream's start
  }
}

}  // namespace

TFinalBlock FindFinalBlock(const uint8_t* Data, size_t Size, uint64_t InflatedSize) {
  TBitReader Bits(Data, Size);
  // Two tables of 32,768 entries: on the heap, not a worker's stack.
  const auto Codes = std::make_unique<TBlockCodes>();
  uint64_t Made = 0;
  for (;;) {
    const size_t Header = Bits.Position();
    const bool Final = Bits.Take(1) != 0;
    switch (Bits.Take(2)) {
      case 0: {
        Bits.SkipBytes(0);
        const uint32_t Length = Bits.Take(16);
        if (Bits.Take(16) != (~Length & 0xFFFF)) DataError();
        Bits.SkipBytes(Length);
        Made += Length;
        break;
      }
      case 1:
        ReadFixedCodes(*Codes);
        WalkCodedBlock(Bits, *Codes, Made);
        break;
      case 2:
        ReadDynamicCodes(Bits, *Codes);
        WalkCodedBlock(Bits, *Codes, Made);
        break;
      default:
        DataError();
    }
    if (!Final) continue;
    const size_t End = Bits.Position();
    // The stream must end in its last byte, nothing after it.
    if (Made != InflatedSize || End > Size * 8 || Size * 8 - End >= 8) DataError();
    return {Header, End};
  }
}

}  // namespace corvane
