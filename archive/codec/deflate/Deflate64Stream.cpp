/*
 * Decodes Deflate64 data as a state machine that can pause whenever input or output runs out.
 * Decode loads the caller's buffers into members and runs Step, which picks the handler for
 * FState; a handler returns false when it needs more input, leaving its progress in members for
 * the next call. Block headers lead to stored bytes or to Huffman codes, and those to literals and
 * matches. Output passes through Put, which also fills the window that matches copy from, across
 * block boundaries too.
 */
#include "archive/codec/deflate/Deflate64Stream.hpp"

#include <algorithm>

#include "archive/ZStream.hpp"
#include "archive/codec/deflate/DeflateAlphabet.hpp"

namespace corvane {

namespace {

using deflate::CodeLengthOrder;
using deflate::EndOfBlock;
using deflate::FirstLengthSymbol;
using deflate::MaxCodeLength;

constexpr unsigned MaxLiteralCount = 286;
constexpr unsigned LongestStep = 31;  // a length code and its 16 extra bits

// Lengths of symbols 257 to 285; 285 is Deflate64's own, base 3 with 16 extra bits.
constexpr std::array<uint16_t, 29> LengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
// Symbol 266 has index 9: base 13 and one extra bit, so 13 or 14. Symbol 285 reaches 3 + 65535 =
// 65538.
constexpr std::array<uint8_t, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
// Distances of codes 0 to 31; 30 and 31 are Deflate64's own.
constexpr std::array<uint16_t, 32> DistanceBase = {
    1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,   49,    65,    97,    129,   193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
// Code 31 has 14 extra bits and so reaches 49153 + 16383 = 65536.
constexpr std::array<uint8_t, 32> DistanceExtra = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                                   7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

[[noreturn]] void Fail(const char* Message) { throw EZDecompressionError(Message); }

// Huffman codes arrive with their first bit lowest in FBits, so a table index is the code
// mirrored: 110 of length 3 becomes 011.
unsigned Reversed(unsigned Code, unsigned Length) {
  unsigned Result = 0;
  for (unsigned I = 0; I < Length; ++I, Code >>= 1) Result = (Result << 1) | (Code & 1);
  return Result;
}

}  // namespace

// --- codes ---

void TDeflate64Stream::Build(THuffman& Code, const uint8_t* Lengths, unsigned Count, const char* Message) {
  // Builds a lookup table indexed by the next Longest bits of input. A set that leaves codes
  // unused is accepted; their slots keep length 0, and Peek refuses them only if the data uses
  // one.
  std::array<unsigned, MaxCodeLength + 1> Counts{};
  for (unsigned Symbol = 0; Symbol < Count; ++Symbol) ++Counts[Lengths[Symbol]];
  Counts[0] = 0;
  // More codes of a length than the shorter ones leave room for: no prefix code has them.
  int Room = 1;
  // Starting at 1 gives a set without any codes a table of two empty slots, so a block that has no
  // matches may leave out all its distances.
  unsigned Longest = 1;
  for (unsigned Length = 1; Length <= MaxCodeLength; ++Length) {
    Room = Room * 2 - static_cast<int>(Counts[Length]);
    if (Room < 0) Fail(Message);
    if (Counts[Length] > 0) Longest = Length;
  }
  // First code of each length. With lengths 2, 1, 3, 3 the codes start at 0 for length 1, 10 for
  // length 2 and 110 for length 3. The last pass writes one past MaxCodeLength, hence the extra
  // element.
  std::array<unsigned, MaxCodeLength + 2> Next{};
  for (unsigned Length = 1; Length <= MaxCodeLength; ++Length)
    Next[Length + 1] = (Next[Length] + Counts[Length]) << 1;
  Code.Bits = Longest;
  Code.Table.assign(size_t{1} << Longest, {});
  for (unsigned Symbol = 0; Symbol < Count; ++Symbol) {
    const unsigned Length = Lengths[Symbol];
    if (Length == 0) continue;
    const THuffman::TEntry Entry{static_cast<uint16_t>(Symbol), static_cast<uint8_t>(Length)};
    // A code shorter than the index fills each slot that ends in its bits: 10 in a 3-bit table is
    // mirrored to 01 and fills slots 1 and 5.
    for (size_t I = Reversed(Next[Length]++, Length); I < Code.Table.size(); I += size_t{1} << Length)
      Code.Table[I] = Entry;
  }
}

const TDeflate64Stream::THuffman& TDeflate64Stream::FixedLiteralCode() {
  // Symbols 286 and 287 get codes only to complete the set; ReadSymbol refuses them.
  static const THuffman Code = [] {
    std::array<uint8_t, 288> Lengths{};
    std::fill(Lengths.begin(), Lengths.begin() + 144, 8);
    std::fill(Lengths.begin() + 144, Lengths.begin() + 256, 9);
    std::fill(Lengths.begin() + 256, Lengths.begin() + 280, 7);
    std::fill(Lengths.begin() + 280, Lengths.end(), 8);
    THuffman Built;
    Build(Built, Lengths.data(), static_cast<unsigned>(Lengths.size()), "invalid literal/lengths set");
    return Built;
  }();
  return Code;
}

const TDeflate64Stream::THuffman& TDeflate64Stream::FixedDistanceCode() {
  static const THuffman Code = [] {
    std::array<uint8_t, 32> Lengths{};
    Lengths.fill(5);
    THuffman Built;
    Build(Built, Lengths.data(), static_cast<unsigned>(Lengths.size()), "invalid distances set");
    return Built;
  }();
  return Code;
}

// --- bits ---

bool TDeflate64Stream::Have(unsigned Count) {
  // Bits gathered stay held when this returns false, so a step can simply be tried again. At most
  // 7 bits more than asked for are read in, which keeps the largest request, 32, well within the
  // 64-bit buffer.
  while (FBitCount < Count && FInLeft > 0) {
    FBits |= uint64_t{*FIn++} << FBitCount;
    FBitCount += 8;
    --FInLeft;
    ++FTaken;
  }
  return FBitCount >= Count;
}

// Count must not exceed FBitCount, or the unsigned count would wrap; callers check this first.
void TDeflate64Stream::Drop(unsigned Count) {
  FBits >>= Count;
  FBitCount -= Count;
}

// Leaves the bits in place, so that a caller still short of extra bits can return and decode the
// same symbol again later.
TDeflate64Stream::TPeek TDeflate64Stream::Peek(const THuffman& Code, const char* Invalid, unsigned& Symbol,
                                               unsigned& Length) {
  // Bits beyond those held read as 0, so too few held can only look like a code too long.
  const THuffman::TEntry Entry = Code.Table[Bits(Code.Bits)];
  if (Entry.Length != 0 && Entry.Length <= FBitCount) {
    Symbol = Entry.Symbol;
    Length = Entry.Length;
    return pkSymbol;
  }
  if (FBitCount < Code.Bits) return pkMore;
  Fail(Invalid);
}

// --- steps ---

TCodecStep TDeflate64Stream::Decode(const uint8_t* In, size_t InSize, uint8_t* Out, size_t OutSize) {
  FIn = In;
  FInLeft = InSize;
  FTaken = 0;
  FOut = Out;
  FOutLeft = OutSize;
  // Checking for room before each step lets ReadSymbol put a literal without a check of its own.
  while (FOutLeft > 0 && FState != stDone && Step()) {
  }
  const size_t Produced = OutSize - FOutLeft;
  // The bit buffer may have read past the last block. With 19 bits left, 2 whole bytes are
  // reported as unused and the other 3 bits are padding.
  if (FState == stDone) return {FTaken, Produced, true, FBitCount / 8};
  return {FTaken, Produced, false};
}

bool TDeflate64Stream::Step() {
  switch (FState) {
    case stHeader: return ReadHeader();
    case stStoredLengths: return ReadStoredLengths();
    case stStored: return CopyStored();
    case stTableSizes: return ReadTableSizes();
    case stCodeLengthCodes: return ReadCodeLengthCodes();
    case stCodeLengths: return ReadCodeLengths();
    case stSymbols: return ReadSymbol();
    case stDistance: return ReadDistance();
    case stMatch: return CopyMatch();
    case stDone: return false;
  }
  return false;
}

bool TDeflate64Stream::ReadHeader() {
  if (!Have(3)) return false;
  FFinalBlock = Bits(1) != 0;
  const uint32_t Type = (FBits >> 1) & 3;
  Drop(3);
  switch (Type) {
    case 0:
      // Bits enter in whole bytes, so the remainder is what is left of the current byte; whole
      // bytes held beyond it stay for the lengths.
      Drop(FBitCount % 8);  // a stored block starts on a byte boundary
      FState = stStoredLengths;
      break;
    case 1:
      FLiteralCode = FixedLiteralCode();
      FDistanceCode = FixedDistanceCode();
      FState = stSymbols;
      break;
    case 2: FState = stTableSizes; break;
    default: Fail("invalid block type");
  }
  return true;
}

bool TDeflate64Stream::ReadStoredLengths() {
  if (!Have(32)) return false;
  const uint32_t Length = Bits(16);
  const uint32_t Complement = (FBits >> 16) & 0xFFFF;
  Drop(32);
  if (Length != (~Complement & 0xFFFF)) Fail("invalid stored block lengths");
  FStoredLeft = Length;
  FState = stStored;
  return true;
}

bool TDeflate64Stream::CopyStored() {
  // Whole bytes still in the bit buffer come first.
  while (FStoredLeft > 0 && FOutLeft > 0 && FBitCount >= 8) {
    Put(static_cast<uint8_t>(Bits(8)));
    Drop(8);
    --FStoredLeft;
  }
  // Reading past the bit buffer keeps the order only because it is empty by now: its count was a
  // multiple of 8 and the loop above drained it.
  while (FStoredLeft > 0 && FOutLeft > 0 && FInLeft > 0) {
    Put(*FIn++);
    --FInLeft;
    ++FTaken;
    --FStoredLeft;
  }
  if (FStoredLeft == 0) {
    EndBlock();
    return true;
  }
  return FOutLeft == 0;  // otherwise the input ran out
}

bool TDeflate64Stream::ReadTableSizes() {
  if (!Have(14)) return false;
  FLiteralCount = Bits(5) + FirstLengthSymbol;
  FDistanceCount = ((FBits >> 5) & 31) + 1;
  FCodeLengthCount = ((FBits >> 10) & 15) + 4;
  Drop(14);
  if (FLiteralCount > MaxLiteralCount) Fail("too many length or distance symbols");
  // Only the first FCodeLengthCount lengths are sent; the others must be 0, not left from an
  // earlier block.
  FCodeLengthLengths.fill(0);
  FLengthsRead = 0;
  FState = stCodeLengthCodes;
  return true;
}

bool TDeflate64Stream::ReadCodeLengthCodes() {
  for (; FLengthsRead < FCodeLengthCount; ++FLengthsRead) {
    if (!Have(3)) return false;
    FCodeLengthLengths[CodeLengthOrder[FLengthsRead]] = static_cast<uint8_t>(Bits(3));
    Drop(3);
  }
  Build(FCodeLengthCode, FCodeLengthLengths.data(), static_cast<unsigned>(FCodeLengthLengths.size()),
        "invalid code lengths set");
  FLengths.fill(0);
  FLengthsRead = 0;
  FState = stCodeLengths;
  return true;
}

// Symbols 0 to 15 are a length; 16 repeats the last one 3 to 6 times, 17 and 18 give 3 to 10
// and 11 to 138 zeros.
bool TDeflate64Stream::ReadCodeLengths() {
  const unsigned Total = FLiteralCount + FDistanceCount;
  while (FLengthsRead < Total) {
    // The longest code here has 7 bits and symbol 18 adds 7 more. The result is ignored since a
    // shorter code may still fit in what is held.
    Have(7 + 7);
    unsigned Symbol = 0;
    unsigned Length = 0;
    if (Peek(FCodeLengthCode, "invalid code lengths set", Symbol, Length) == pkMore) return false;
    if (Symbol < 16) {
      Drop(Length);
      FLengths[FLengthsRead++] = static_cast<uint8_t>(Symbol);
      continue;
    }
    const unsigned Extra = Symbol == 16 ? 2 : Symbol == 17 ? 3 : 7;
    // Nothing has been dropped yet, so the symbol is read afresh once more input comes.
    if (FBitCount < Length + Extra) return false;
    Drop(Length);
    const unsigned Repeat = Bits(Extra) + (Symbol == 18 ? 11 : 3);
    Drop(Extra);
    if (Symbol == 16 && FLengthsRead == 0) Fail("invalid bit length repeat");
    // Literal and distance lengths form one sequence: a repeat may run from the first into the
    // second, but not past the end.
    if (FLengthsRead + Repeat > Total) Fail("invalid bit length repeat");
    const uint8_t Value = Symbol == 16 ? FLengths[FLengthsRead - 1] : 0;
    std::fill_n(FLengths.begin() + FLengthsRead, Repeat, Value);
    FLengthsRead += Repeat;
  }
  // Without a code for it the block could never end.
  if (FLengths[EndOfBlock] == 0) Fail("invalid code -- missing end-of-block");
  Build(FLiteralCode, FLengths.data(), FLiteralCount, "invalid literal/lengths set");
  Build(FDistanceCode, FLengths.data() + FLiteralCount, FDistanceCount, "invalid distances set");
  FState = stSymbols;
  return true;
}

bool TDeflate64Stream::ReadSymbol() {
  Have(LongestStep);
  unsigned Symbol = 0;
  unsigned Length = 0;
  if (Peek(FLiteralCode, "invalid literal/length code", Symbol, Length) == pkMore) return false;
  if (Symbol < EndOfBlock) {
    Drop(Length);
    Put(static_cast<uint8_t>(Symbol));
    return true;
  }
  if (Symbol == EndOfBlock) {
    Drop(Length);
    EndBlock();
    return true;
  }
  const unsigned Index = Symbol - FirstLengthSymbol;
  // Catches 286 and 287 of the fixed code, which have no entry in the length tables.
  if (Index >= LengthBase.size()) Fail("invalid literal/length code");
  if (FBitCount < Length + LengthExtra[Index]) return false;
  Drop(Length);
  FMatchLength = LengthBase[Index] + Bits(LengthExtra[Index]);
  Drop(LengthExtra[Index]);
  FState = stDistance;
  return true;
}

bool TDeflate64Stream::ReadDistance() {
  Have(MaxCodeLength + 14);
  unsigned Symbol = 0;
  unsigned Length = 0;
  if (Peek(FDistanceCode, "invalid distance code", Symbol, Length) == pkMore) return false;
  const unsigned Extra = DistanceExtra[Symbol];
  if (FBitCount < Length + Extra) return false;
  Drop(Length);
  FMatchDistance = DistanceBase[Symbol] + Bits(Extra);
  Drop(Extra);
  // FTotal counts all bytes put so far, so this refuses a match that would start before the first
  // one.
  if (FMatchDistance > FTotal) Fail("invalid distance too far back");
  FState = stMatch;
  return true;
}

bool TDeflate64Stream::CopyMatch() {
  while (FMatchLength > 0 && FOutLeft > 0) {
    // Copying byte by byte lets a match overlap its own output: distance 1 and length 5 after an
    // "a" gives five more. The mask wraps the position round the window.
    Put(FWindow[(FWindowPos - FMatchDistance) & (WindowSize - 1)]);
    --FMatchLength;
  }
  if (FMatchLength == 0) FState = stSymbols;
  return true;
}

void TDeflate64Stream::EndBlock() { FState = FFinalBlock ? stDone : stHeader; }

// Needs FOutLeft above 0. The window keeps its own copy because a later call may bring a different
// output buffer.
void TDeflate64Stream::Put(uint8_t Byte) {
  *FOut++ = Byte;
  --FOutLeft;
  FWindow[FWindowPos++ & (WindowSize - 1)] = Byte;
  ++FTotal;
}

}  // namespace corvane
