#include "ui/Percentage.hpp"

namespace corvane {

namespace {

// Exact integer steps reproduce the extended-precision rounding on every platform, whatever
// long double is there.
__extension__ using TUInt128 = unsigned __int128;

constexpr int SignificandBits = 64;
constexpr TUInt128 SignificandLimit = TUInt128(1) << SignificandBits;

int BitLength(TUInt128 Value) {
  int Length = 0;
  for (; Value != 0; Value >>= 1) {
    ++Length;
  }
  return Length;
}

TUInt128 DivideRoundingHalfToEven(TUInt128 Numerator, TUInt128 Denominator) {
  TUInt128 Quotient = Numerator / Denominator;
  const TUInt128 Remainder = Numerator % Denominator;
  if (2 * Remainder > Denominator || (2 * Remainder == Denominator && (Quotient & 1) != 0)) {
    ++Quotient;
  }
  return Quotient;
}

// A positive value Significand * 2^-Shift with a 64-bit significand, as the FPU holds it.
struct TExtended {
  TUInt128 Significand;
  int Shift;
};

// Rounding may carry into a 65th bit; the value is then exactly a power of two.
TExtended Normalized(TUInt128 Significand, int Shift) {
  if (Significand == SignificandLimit) {
    return {Significand >> 1, Shift - 1};
  }
  return {Significand, Shift};
}

TExtended ExtendedQuotient(uint64_t Dividend, uint64_t Divisor) {
  int Shift = SignificandBits - 1 - (BitLength(Dividend) - BitLength(Divisor));
  if ((TUInt128(Dividend) << Shift) / Divisor < SignificandLimit / 2) {
    ++Shift;
  }
  return Normalized(DivideRoundingHalfToEven(TUInt128(Dividend) << Shift, Divisor), Shift);
}

TExtended ExtendedProduct(TExtended Value, uint32_t Factor) {
  const TUInt128 Exact = Value.Significand * Factor;
  const int Excess = BitLength(Exact) - SignificandBits;
  if (Excess <= 0) {
    return {Exact, Value.Shift};
  }
  return Normalized(DivideRoundingHalfToEven(Exact, TUInt128(1) << Excess), Value.Shift - Excess);
}

int64_t RoundedToInteger(TExtended Value) {
  if (Value.Shift <= 0) {
    return static_cast<int64_t>(Value.Significand << -Value.Shift);
  }
  return static_cast<int64_t>(DivideRoundingHalfToEven(Value.Significand, TUInt128(1) << Value.Shift));
}

}  // namespace

int64_t CompressionPercentage(uint64_t CompressedSize, uint64_t UncompressedSize) {
  if (UncompressedSize == 0 || CompressedSize == 0) {
    return 0;
  }
  return RoundedToInteger(ExtendedProduct(ExtendedQuotient(CompressedSize, UncompressedSize), 100));
}

}  // namespace corvane
