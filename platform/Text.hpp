// UTF-16 text and its byte forms: UTF-8 and code page 437.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

using TBytes = std::vector<uint8_t>;

inline constexpr uint16_t CP_OEM437 = 437;
inline constexpr uint16_t CP_UTF8 = 65001;

// Stored bytes tagged with the code page that turns them into text.
struct TRawByteString {
  TBytes Bytes;
  uint16_t CodePage = CP_OEM437;

  std::u16string Text() const;
  friend bool operator==(const TRawByteString&, const TRawByteString&) = default;
};

// Invalid UTF-8 decodes to U+FFFD; unpaired surrogates encode as U+FFFD.
std::u16string Utf8ToUtf16(std::string_view Utf8);
std::string Utf16ToUtf8(std::u16string_view Text);

// A character code page 437 lacks becomes '?'.
TBytes EncodeText(std::u16string_view Text, uint16_t CodePage);
std::u16string DecodeText(const uint8_t* Data, size_t Count, uint16_t CodePage);
inline std::u16string DecodeText(const TBytes& Bytes, uint16_t CodePage) {
  return DecodeText(Bytes.data(), Bytes.size(), CodePage);
}
TRawByteString MakeRawByteString(std::u16string_view Text, uint16_t CodePage);

}  // namespace corvane
