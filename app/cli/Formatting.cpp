/*
 * Turns names, numbers and times into text for the terminal and for JSON. The Append functions add
 * to a string the caller keeps, so a long listing can reuse one buffer. PrintableText and JsonText
 * both look for stray bytes first, but the former shows them as escapes and the latter replaces
 * them.
 */
#include "app/cli/Formatting.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/DateTime.hpp"
#include "platform/Text.hpp"

namespace corvane {

namespace {

std::string EscapeOf(char16_t C) {
  switch (C) {
    case u'\\': return "\\\\";
    case u'\t': return "\\t";
    case u'\n': return "\\n";
    case u'\r': return "\\r";
    default: break;
  }
  char Buffer[16];
  std::snprintf(Buffer, sizeof Buffer, C < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(C));
  return Buffer;
}

std::string ByteEscapeOf(unsigned Byte) {
  char Buffer[8];
  std::snprintf(Buffer, sizeof Buffer, "\\x%02x", Byte);
  return Buffer;
}

// C0, DEL and C1: a terminal may act on any of them.
bool NeedsEscape(char16_t C) { return C == u'\\' || C < 0x20 || (C >= 0x7F && C <= 0x9F); }

// A byte of a name that is not UTF-8, as the engine's text carries it (BytesToUtf16).
bool IsStrayByteAt(std::u16string_view Text, size_t I) {
  // A low surrogate after a high one is half of a real character, so only one standing alone
  // counts as a stray byte.
  return Text[I] >= 0xDC80 && Text[I] <= 0xDCFF && (I == 0 || Text[I - 1] < 0xD800 || Text[I - 1] > 0xDBFF);
}

}  // namespace

std::string PrintableText(std::u16string_view Text) {
  std::string Result;
  size_t Plain = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    const bool Stray = IsStrayByteAt(Text, I);
    if (!Stray && !NeedsEscape(Text[I])) continue;
    // The run since the last escape is converted in one piece. Neither a stray byte nor an escaped
    // character is part of a surrogate pair, so no pair is split.
    Result += Utf16ToUtf8(Text.substr(Plain, I - Plain));
    // The unit 0xDCE9 carries the byte 0xE9 and prints as "\xe9".
    Result += Stray ? ByteEscapeOf(static_cast<unsigned>(Text[I] - 0xDC00)) : EscapeOf(Text[I]);
    Plain = I + 1;
  }
  Result += Utf16ToUtf8(Text.substr(Plain));
  return Result;
}

std::string JsonText(std::u16string_view Text) {
  std::u16string Clean(Text);
  for (size_t I = 0; I < Clean.size(); ++I) {
    if (IsStrayByteAt(Text, I)) Clean[I] = u'\uFFFD';
  }
  std::string Result = "\"";
  for (const char Char : Utf16ToUtf8(Clean)) {
    // Working on UTF-8 bytes is enough: every byte of a multi-byte character is 0x80 or above and
    // cannot equal a quote or backslash.
    if (Char == '"' || Char == '\\') {
      Result += '\\';
      // A control character below 0x20 must be escaped in JSON. The cast matters where char is
      // signed, as bytes from 0x80 up would otherwise be negative and pass the test.
      Result += Char;
    } else if (static_cast<unsigned char>(Char) < 0x20) {
      char Buffer[8];
      std::snprintf(Buffer, sizeof Buffer, "\\u%04x", static_cast<unsigned>(Char));
      Result += Buffer;
    } else {
      Result += Char;
    }
  }
  return Result + '"';
}

void AppendPrintableName(std::string& Out, const TRawByteString& Name) {
  const bool Plain = !Name.Given && std::all_of(Name.Bytes.begin(), Name.Bytes.end(), [](uint8_t Byte) {
    return Byte >= 0x20 && Byte < 0x7F && Byte != '\\';
  });
  if (Plain) {
    Out.append(Name.Bytes.begin(), Name.Bytes.end());
  } else {
    Out += PrintableText(Name.Text());
  }
}

void AppendRight(std::string& Out, uint64_t Number, size_t Width) {
  // The largest 64-bit number has 20 digits, so this is just enough.
  char Digits[20];
  size_t Count = 0;
  // The digits come out last first, 42 as "2", "4", and are appended backwards. The body runs once
  // even for 0, which gives "0".
  do {
    Digits[Count++] = static_cast<char>('0' + Number % 10);
    Number /= 10;
  } while (Number != 0);
  // A number wider than Width is written whole and pushes the line out; the test also keeps the
  // subtraction from wrapping.
  if (Width > Count) Out.append(Width - Count, ' ');
  while (Count > 0) Out.push_back(Digits[--Count]);
}

void AppendDateTime(std::string& Out, const TDateTime& Value) {
  // Fields that fit their columns are written digit by digit. A negative one or a year of 10000
  // falls through to snprintf, which prints it as it stands.
  const auto Within = [](int Field, int Limit) { return Field >= 0 && Field < Limit; };
  if (Within(Value.Year, 10000) && Within(Value.Month, 100) && Within(Value.Day, 100) && Within(Value.Hour, 100) &&
      Within(Value.Minute, 100) && Within(Value.Second, 100)) {
    const auto Digits = [&](int Field, int Count) {
      // For the year 2024 Unit runs 1000, 100, 10, 1 and gives 2, 0, 2, 4; for the month 7 it
      // starts at 10 and gives 0, 7.
      for (int Unit = Count == 4 ? 1000 : 10; Unit > 0; Unit /= 10) Out.push_back(static_cast<char>('0' + Field / Unit % 10));
    };
    Digits(Value.Year, 4);
    for (const auto& [Separator, Field] : {std::pair{'-', Value.Month}, {'-', Value.Day}, {' ', Value.Hour},
                                           {':', Value.Minute}, {':', Value.Second}}) {
      Out.push_back(Separator);
      Digits(Field, 2);
    }
    return;
  }
  // Six fields of at most 11 characters, five separators and the final null make 72, so nothing is
  // cut off.
  char Buffer[80];
  std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02d %02d:%02d:%02d", Value.Year, Value.Month, Value.Day,
                Value.Hour, Value.Minute, Value.Second);
  Out += Buffer;
}

std::string FormatDateTime(const TDateTime& Value) {
  std::string Text;
  AppendDateTime(Text, Value);
  return Text;
}

std::string FormatCrc32(uint32_t Crc) {
  char Buffer[16];
  std::snprintf(Buffer, sizeof Buffer, "%08x", static_cast<unsigned>(Crc));
  return Buffer;
}

std::string CountEntries(int64_t Count) { return std::to_string(Count) + (Count == 1 ? " entry" : " entries"); }

}  // namespace corvane
