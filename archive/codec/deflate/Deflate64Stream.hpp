// Method 9, Deflate64: deflate with a 64 KiB window, length code 285 taking 16 extra bits
// (lengths 3 to 65,538) and distance codes 30 and 31 (up to 65,536 back). No library at hand
// decodes it, so this is a small inflater of its own; nothing compresses to it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "archive/codec/CodecStream.hpp"

namespace corvane {

class TDeflate64Stream final : public TDecodingStream {
public:
  explicit TDeflate64Stream(TStream& Source) : TDecodingStream(Source) {}

protected:
  TCodecStep Decode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize) override;

private:
  // A canonical Huffman code as one table indexed by the next Bits bits of input, first bit
  // lowest; an entry of Length 0 is no code.
  struct THuffman {
    struct TEntry {
      uint16_t Symbol = 0;
      uint8_t Length = 0;
    };
    std::vector<TEntry> Table;
    unsigned Bits = 1;
  };
  // The code whose lengths are Lengths; Message for lengths that no code has.
  static void Build(THuffman& Code, const uint8_t* Lengths, unsigned Count, const char* Message);
  static const THuffman& FixedLiteralCode();
  static const THuffman& FixedDistanceCode();

  enum TState {
    stHeader,
    stStoredLengths,
    stStored,
    stTableSizes,
    stCodeLengthCodes,
    stCodeLengths,
    stSymbols,
    stDistance,
    stMatch,
    stDone
  };
  enum TPeek { pkSymbol, pkMore };

  // Takes input bytes into the bit buffer until it holds Count bits (at most 57) or the input
  // of this step is used up; true when it holds them.
  bool Have(unsigned Count);
  uint32_t Bits(unsigned Count) const { return static_cast<uint32_t>(FBits & ((uint64_t{1} << Count) - 1)); }
  void Drop(unsigned Count);
  // The next symbol of Code and the length of its code, left in the bit buffer; pkMore when the
  // buffer holds too few bits to tell; Invalid raised for bits that are no code.
  TPeek Peek(const THuffman& Code, const char* Invalid, unsigned& Symbol, unsigned& Length);

  // One step of decoding; false when it needs more input than this step has.
  bool Step();
  bool ReadHeader();
  bool ReadStoredLengths();
  bool CopyStored();
  bool ReadTableSizes();
  bool ReadCodeLengthCodes();
  bool ReadCodeLengths();
  bool ReadSymbol();
  bool ReadDistance();
  bool CopyMatch();
  void EndBlock();
  void Put(uint8_t Byte);

  TState FState = stHeader;
  bool FFinalBlock = false;
  uint64_t FBits = 0;
  unsigned FBitCount = 0;
  // The step at hand: its input and output.
  const uint8_t* FIn = nullptr;
  size_t FInLeft = 0;
  size_t FTaken = 0;
  uint8_t* FOut = nullptr;
  size_t FOutLeft = 0;
  // Stored blocks.
  uint32_t FStoredLeft = 0;
  // Dynamic tables as they are read.
  unsigned FLiteralCount = 0;
  unsigned FDistanceCount = 0;
  unsigned FCodeLengthCount = 0;
  unsigned FLengthsRead = 0;
  std::array<uint8_t, 19> FCodeLengthLengths{};
  std::array<uint8_t, 288 + 32> FLengths{};
  THuffman FCodeLengthCode;
  THuffman FLiteralCode;
  THuffman FDistanceCode;
  // The match being copied.
  uint32_t FMatchLength = 0;
  uint32_t FMatchDistance = 0;
  // The last 64 KiB of output, and how much there has been.
  static constexpr uint32_t WindowSize = 65536;
  std::array<uint8_t, WindowSize> FWindow{};
  uint32_t FWindowPos = 0;
  uint64_t FTotal = 0;
};

}  // namespace corvane
