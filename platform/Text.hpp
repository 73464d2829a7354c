// UTF-16 text and its byte forms: UTF-8 and code page 437.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

using TBytes = std::vector<uint8_t>;

inline constexpr uint16_t CP_OEM437 = 437;
inline constexpr uint16_t CP_UTF8 = 65001;
// Not a code page of any system: the bytes of a Unix name, UTF-8 where they are, each stray byte
// mapped to a lone surrogate (BytesToUtf16), so that the text gives back exactly those bytes.
inline constexpr uint16_t CP_UNIX_BYTES = 65535;

// Stored bytes tagged with the code page that turns them into text.
struct TRawByteString {
  TRawByteString(TBytes Stored = {}, uint16_t Page = CP_OEM437) : Bytes(std::move(Stored)), CodePage(Page) {}

  TBytes Bytes;
  uint16_t CodePage = CP_OEM437;
  // Text given for the bytes from elsewhere (a Unicode field beside them), in place of decoding.
  std::optional<std::u16string> Given;

  std::u16string Text() const;
  friend bool operator==(const TRawByteString&, const TRawByteString&) = default;
};

// Invalid UTF-8 decodes to U+FFFD; unpaired surrogates encode as U+FFFD.
std::u16string Utf8ToUtf16(std::string_view Utf8);
std::string Utf16ToUtf8(std::u16string_view Text);
bool IsValidUtf8(std::string_view Bytes);
// Bytes as a system keeps names: UTF-8 where they are valid, each stray byte B as the lone
// surrogate U+DC00 + B (B is 0x80 or more). Utf16ToBytes gives those bytes back exactly; any
// other unpaired surrogate becomes U+FFFD's UTF-8.
std::u16string BytesToUtf16(std::string_view Bytes);
std::string Utf16ToBytes(std::u16string_view Text);
// Whether Text holds a stray byte of BytesToUtf16.
bool HoldsStrayBytes(std::u16string_view Text);

// A character code page 437 lacks becomes '?'.
TBytes EncodeText(std::u16string_view Text, uint16_t CodePage);
std::u16string DecodeText(const uint8_t* Data, size_t Count, uint16_t CodePage);
inline std::u16string DecodeText(const TBytes& Bytes, uint16_t CodePage) {
  return DecodeText(Bytes.data(), Bytes.size(), CodePage);
}
TRawByteString MakeRawByteString(std::u16string_view Text, uint16_t CodePage);

}  // namespace corvane
