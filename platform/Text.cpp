#include "platform/Text.hpp"

#include <algorithm>
#include <array>

namespace corvane {

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;

// Code page 437 from 0x80 on; below 0x80 it is ASCII, control characters included.
constexpr std::array<char16_t, 128> Cp437Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

bool IsHighSurrogate(char32_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(char32_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

void AppendUtf16(std::u16string& Out, char32_t C) {
  if (C < 0x10000) {
    Out += static_cast<char16_t>(C);
  } else {
    C -= 0x10000;
    Out += static_cast<char16_t>(0xD800 + (C >> 10));
    Out += static_cast<char16_t>(0xDC00 + (C & 0x3FF));
  }
}

void AppendUtf8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (C >> 18));
    Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
}

// Calls Visit for each code point of Text; an unpaired surrogate arrives as U+FFFD.
template <typename TVisit>
void ForEachCodePoint(std::u16string_view Text, TVisit Visit) {
  for (size_t I = 0; I < Text.size(); ++I) {
    const char32_t C = Text[I];
    if (IsHighSurrogate(C) && I + 1 < Text.size() && IsLowSurrogate(Text[I + 1])) {
      Visit(0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00));
      ++I;
    } else if (IsHighSurrogate(C) || IsLowSurrogate(C)) {
      Visit(ReplacementChar);
    } else {
      Visit(C);
    }
  }
}

uint8_t EncodeCp437(char32_t C) {
  if (C < 0x80) return static_cast<uint8_t>(C);
  const auto Found = std::find(Cp437Upper.begin(), Cp437Upper.end(), C);
  if (Found == Cp437Upper.end()) return '?';
  return static_cast<uint8_t>(0x80 + (Found - Cp437Upper.begin()));
}

// What a UTF-8 lead byte promises: the sequence length, its payload bits and the range the
// second byte must fall in (narrower after E0, ED, F0 and F4). Length 0: never a lead byte.
struct TLeadByte {
  size_t Length = 0;
  char32_t Bits = 0;
  uint8_t SecondLow = 0x80;
  uint8_t SecondHigh = 0xBF;
};

TLeadByte LeadByteOf(uint8_t Lead) {
  if (Lead >= 0xC2 && Lead <= 0xDF) return {2, Lead & 0x1Fu};
  if (Lead == 0xE0) return {3, Lead & 0x0Fu, 0xA0, 0xBF};  // overlong below
  if (Lead == 0xED) return {3, Lead & 0x0Fu, 0x80, 0x9F};  // surrogates above
  if (Lead >= 0xE1 && Lead <= 0xEF) return {3, Lead & 0x0Fu};
  if (Lead == 0xF0) return {4, Lead & 0x07u, 0x90, 0xBF};  // overlong below
  if (Lead == 0xF4) return {4, Lead & 0x07u, 0x80, 0x8F};  // beyond U+10FFFF above
  if (Lead >= 0xF1 && Lead <= 0xF3) return {4, Lead & 0x07u};
  return {};
}

constexpr char16_t StrayByteBase = 0xDC00;

// A low surrogate in 0xDC80..0xDCFF that no high surrogate pairs with.
bool IsStrayByteAt(std::u16string_view Text, size_t I) {
  const char16_t C = Text[I];
  return C >= StrayByteBase + 0x80 && C <= StrayByteBase + 0xFF && (I == 0 || !IsHighSurrogate(Text[I - 1]));
}

// Each ill-formed piece (a stray byte, an overlong form, an encoded surrogate, a value beyond
// U+10FFFF, a sequence cut short) is the longest prefix that could still have been valid;
// decoding goes on at the first byte that broke it. Ill calls OnIll for each piece.
template <typename TIll>
std::u16string DecodeUtf8(std::string_view Utf8, TIll OnIll) {
  std::u16string Out;
  Out.reserve(Utf8.size());
  const size_t N = Utf8.size();
  for (size_t I = 0; I < N;) {
    const auto Lead = static_cast<uint8_t>(Utf8[I]);
    if (Lead < 0x80) {
      Out += static_cast<char16_t>(Lead);
      ++I;
      continue;
    }
    const TLeadByte Rule = LeadByteOf(Lead);
    char32_t C = Rule.Bits;
    uint8_t Low = Rule.SecondLow, High = Rule.SecondHigh;
    size_t Taken = 1;
    for (; Taken < Rule.Length && I + Taken < N; ++Taken) {
      const auto Next = static_cast<uint8_t>(Utf8[I + Taken]);
      if (Next < Low || Next > High) break;
      C = (C << 6) | (Next & 0x3Fu);
      Low = 0x80;
      High = 0xBF;
    }
    if (Taken == Rule.Length) {
      AppendUtf16(Out, C);
    } else {
      OnIll(Out, Utf8.substr(I, Taken));
    }
    I += Taken;
  }
  return Out;
}

}  // namespace

// Each ill-formed piece becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view Utf8) {
  return DecodeUtf8(Utf8, [](std::u16string& Out, std::string_view) { Out += ReplacementChar; });
}

bool IsValidUtf8(std::string_view Bytes) {
  bool Valid = true;
  DecodeUtf8(Bytes, [&Valid](std::u16string&, std::string_view) { Valid = false; });
  return Valid;
}

std::u16string BytesToUtf16(std::string_view Bytes) {
  return DecodeUtf8(Bytes, [](std::u16string& Out, std::string_view Piece) {
    for (const char B : Piece) Out += static_cast<char16_t>(StrayByteBase + static_cast<uint8_t>(B));
  });
}

std::string Utf16ToBytes(std::u16string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  size_t Plain = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (!IsStrayByteAt(Text, I)) continue;
    Out += Utf16ToUtf8(Text.substr(Plain, I - Plain));
    Out += static_cast<char>(Text[I] - StrayByteBase);
    Plain = I + 1;
  }
  Out += Utf16ToUtf8(Text.substr(Plain));
  return Out;
}

bool HoldsStrayBytes(std::u16string_view Text) {
  for (size_t I = 0; I < Text.size(); ++I) {
    if (IsStrayByteAt(Text, I)) return true;
  }
  return false;
}

std::string Utf16ToUtf8(std::u16string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  ForEachCodePoint(Text, [&Out](char32_t C) { AppendUtf8(Out, C); });
  return Out;
}

// Code pages other than UTF-8 are read as 437, the only other one a ZIP name may carry.
TBytes EncodeText(std::u16string_view Text, uint16_t CodePage) {
  if (CodePage == CP_UTF8 || CodePage == CP_UNIX_BYTES) {
    const std::string Utf8 = CodePage == CP_UTF8 ? Utf16ToUtf8(Text) : Utf16ToBytes(Text);
    return TBytes(Utf8.begin(), Utf8.end());
  }
  TBytes Out;
  Out.reserve(Text.size());
  ForEachCodePoint(Text, [&Out](char32_t C) { Out.push_back(EncodeCp437(C)); });
  return Out;
}

std::u16string DecodeText(const uint8_t* Data, size_t Count, uint16_t CodePage) {
  const std::string_view AsChars(reinterpret_cast<const char*>(Data), Count);
  if (CodePage == CP_UTF8) return Utf8ToUtf16(AsChars);
  if (CodePage == CP_UNIX_BYTES) return BytesToUtf16(AsChars);
  std::u16string Out;
  Out.reserve(Count);
  for (size_t I = 0; I < Count; ++I) {
    const uint8_t B = Data[I];
    Out += B < 0x80 ? static_cast<char16_t>(B) : Cp437Upper[B - 0x80];
  }
  return Out;
}

std::u16string TRawByteString::Text() const { return Given ? *Given : DecodeText(Bytes, CodePage); }

TRawByteString MakeRawByteString(std::u16string_view Text, uint16_t CodePage) {
  return TRawByteString{EncodeText(Text, CodePage), CodePage};
}

}  // namespace corvane
