// Texts and numbers of an archive as the tool prints them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DateTime.hpp"
#include "platform/Text.hpp"

namespace corvane {

// UTF-8 with backslash, tab, line breaks and other control characters escaped (\\, \t, \n, \r,
// \xHH, \uHHHH), so that a name stays on its line and cannot steer the terminal.
std::string PrintableText(std::u16string_view Text);
// PrintableText of the name's text appended to Out; a name of plain ASCII that needs no escape,
// which nearly every name is, goes as its bytes, with no decoding.
void AppendPrintableName(std::string& Out, const TRawByteString& Name);
// YYYY-MM-DD HH:MM:SS, the fields as they stand.
std::string FormatDateTime(const TDateTime& Value);
void AppendDateTime(std::string& Out, const TDateTime& Value);
// Number in decimal, right-aligned in Width columns, appended to Out: no formatting machinery,
// for a listing of a million entries.
void AppendRight(std::string& Out, uint64_t Number, size_t Width);
// 8 lower-case hex digits.
std::string FormatCrc32(uint32_t Crc);
// A JSON string of Text, quotes included, in UTF-8; a stray byte of a name that is not UTF-8
// becomes U+FFFD.
std::string JsonText(std::u16string_view Text);
// "1 entry", "3 entries".
std::string CountEntries(int64_t Count);

}  // namespace corvane
