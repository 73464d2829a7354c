// UTF-8, UTF-16 and code page 437.
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.hpp"

namespace corvane {
namespace {

// Checks conversions between UTF-16 text and bytes in UTF-8 or code page 437. Utf8ToUtf16 and
// Utf16ToUtf8 put U+FFFD, named Bad here, in place of ill-formed input, which loses it.
// BytesToUtf16 and Utf16ToBytes instead carry each undecodable byte as a lone surrogate, so the
// bytes can be restored. EncodeText and DecodeText choose the conversion by a code page number,
// and TRawByteString keeps bytes together with such a number.
constexpr char16_t Bad = 0xFFFD;

struct TDecodeCase {
  const char* Label;
  std::string Utf8;
  std::u16string Text;
};

TEST(Utf8ToUtf16Test, DecodesWellFormedAndReplacesEachIllFormedPiece) {
  // The number of Bad units matters. A cut-off start of a valid sequence, such as F0 9F 98,
  // becomes a single one. In E0 80 AF the 80 cannot follow E0, so each of the three bytes is
  // replaced by itself. The row with a NUL gives its length because a plain literal would end
  // there.
  const TDecodeCase Cases[] = {
      {"empty", "", u""},
      {"ascii and NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"two bytes", "caf\xC3\xA9", u"café"},
      {"three bytes", "\xE2\x82\xAC", u"€"},
      {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"stray continuation", "a\x80z", {u'a', Bad, u'z'}},
      {"never a lead byte", "\xC0\xC1\xF5\xFF", {Bad, Bad, Bad, Bad}},
      {"overlong two bytes", "\xC0\xAF", {Bad, Bad}},
      {"overlong three bytes", "\xE0\x80\xAF", {Bad, Bad, Bad}},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", {Bad, Bad, Bad, Bad}},
      {"encoded surrogate", "\xED\xA0\x80", {Bad, Bad, Bad}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {Bad, Bad, Bad, Bad}},
      {"cut short at the end", "ab\xF0\x9F\x98", {u'a', u'b', Bad}},
      {"cut short by ASCII", "\xE2\x82z", {Bad, u'z'}},
      {"cut short by a lead byte", "\xE2\xC3\xA9", {Bad, u'é'}},
      {"five-byte form", "\xF8\x88\x80\x80\x80", {Bad, Bad, Bad, Bad, Bad}},
  };
  for (const TDecodeCase& Case : Cases) {
    EXPECT_EQ(Utf8ToUtf16(Case.Utf8), Case.Text) << Case.Label;
  }
}

TEST(Utf8ToUtf16Test, NeverReadsPastTheView) {
  const std::string Euro = "\xE2\x82\xAC";
  // The third byte of the euro sign lies in memory just after the view. Reading it would give a
  // whole € where one Bad is expected.
  EXPECT_EQ(Utf8ToUtf16(std::string_view(Euro.data(), 2)), std::u16string(1, Bad));
}

struct TEncodeCase {
  const char* Label;
  std::u16string Text;
  std::string Utf8;
};

TEST(Utf16ToUtf8Test, EncodesPairsAndReplacesUnpairedSurrogates) {
  // The "lone high" row splits its literal because a \x escape takes every hex digit that follows,
  // so the 'b' would become part of \xBD.
  const TEncodeCase Cases[] = {
      {"ascii", u"abc", "abc"},
      {"two bytes", u"é", "\xC3\xA9"},
      {"three bytes", u"€", "\xE2\x82\xAC"},
      {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"lone high",
       {u'a', 0xD800, u'b'},
       "a\xEF\xBF\xBD"
       "b"},
      {"lone low", {0xDC00}, "\xEF\xBF\xBD"},
      {"high at the end", {u'a', 0xDBFF}, "a\xEF\xBF\xBD"},
      {"pair reversed", {0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const TEncodeCase& Case : Cases) {
    EXPECT_EQ(Utf16ToUtf8(Case.Text), Case.Utf8) << Case.Label;
  }
}

TEST(Utf16ToUtf8Test, EveryCodePointSurvivesTheRoundTrip) {
  std::u16string All;
  for (char32_t C = 0; C <= 0x10FFFF; ++C) {
    // Surrogates are not characters by themselves and would come back as U+FFFD, so they are left
    // out.
    if (C >= 0xD800 && C <= 0xDFFF) continue;
    if (C < 0x10000) {
      All += static_cast<char16_t>(C);
    } else {
      // Splits the twenty bits above 0x10000 into two halves of ten. For U+1F600 the rest is
      // 0xF600, whose upper half 0x3D gives D83D and lower half 0x200 gives DE00.
      All += static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10));
      All += static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF));
    }
  }
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(All)), All);
}

TEST(CodePageTest, EncodesANameInBothCodePages) {
  // The é is the single byte 82 in code page 437 and the pair C3 A9 in UTF-8, while the ASCII
  // letters are the same in both.
  EXPECT_EQ(EncodeText(u"café.txt", CP_OEM437), TBytes({0x63, 0x61, 0x66, 0x82, 0x2E, 0x74, 0x78, 0x74}));
  EXPECT_EQ(EncodeText(u"café.txt", CP_UTF8), TBytes({0x63, 0x61, 0x66, 0xC3, 0xA9, 0x2E, 0x74, 0x78, 0x74}));
}

TEST(CodePageTest, Decodes437ByTheIbmPcTable) {
  // Bytes below 0x20 and 0x7F stay control codes and do not turn into the symbols a PC screen
  // shows for them.
  const std::pair<uint8_t, char16_t> Cases[] = {
      {0x00, 0x0000}, {0x0A, 0x000A}, {0x1F, 0x001F}, {0x41, u'A'}, {0x7F, 0x007F}, {0x80, u'Ç'},   {0x82, u'é'},
      {0x9E, u'₧'},   {0x9F, u'ƒ'},   {0xA9, u'⌐'},   {0xB0, u'░'}, {0xC5, u'┼'},   {0xDB, u'█'},   {0xE0, u'α'},
      {0xE1, u'ß'},   {0xE6, u'µ'},   {0xF9, u'∙'},   {0xFA, u'·'}, {0xFE, u'■'},   {0xFF, 0x00A0},
  };
  for (const auto& [Byte, Char] : Cases) {
    // Cast to int because a uint8_t would be printed as a character.
    EXPECT_EQ(DecodeText(&Byte, 1, CP_OEM437), std::u16string(1, Char)) << int(Byte);
  }
}

TEST(CodePageTest, All256BytesSurviveTheRoundTripThrough437) {
  // This holds only if the 256 bytes map to 256 different characters, none of which is encoded as
  // '?'. The size check in between confirms one UTF-16 unit per byte.
  TBytes All(256);
  for (int I = 0; I < 256; ++I) All[I] = static_cast<uint8_t>(I);
  const std::u16string Text = DecodeText(All, CP_OEM437);
  ASSERT_EQ(Text.size(), 256u);
  EXPECT_EQ(EncodeText(Text, CP_OEM437), All);
}

TEST(CodePageTest, ACharacterThePageLacksBecomesOneQuestionMark) {
  const std::pair<std::u16string, TBytes> Cases[] = {
      {u"€", {'?'}},
      {u"aĀb", {'a', '?', 'b'}},
      {u"\U0001F600", {'?'}},              // a pair is one character
      {std::u16string(1, 0xD800), {'?'}},  // so is an unpaired surrogate
      {u"β", {'?'}},                       // 437 has ß at 0xE1, not beta
  };
  for (const auto& [Text, Bytes] : Cases) {
    EXPECT_EQ(EncodeText(Text, CP_OEM437), Bytes) << Utf16ToUtf8(Text);
  }
}

TEST(CodePageTest, OtherCodePagesAreReadAs437) {
  // In code page 1252 the é is 0xE9, so getting 0x82 shows that 437 is used whatever the number
  // says.
  EXPECT_EQ(EncodeText(u"é", 1252), TBytes({0x82}));
  EXPECT_EQ(DecodeText(TBytes({0x82}), 850), u"é");
}

TEST(CodePageTest, UnknownUtf8DecodesToReplacement) {
  EXPECT_EQ(DecodeText(TBytes({'a', 0xFF}), CP_UTF8), (std::u16string{u'a', Bad}));
}

TEST(RawByteStringTest, DecodesByItsTag) {
  const TBytes Bytes = {0xC3, 0xA9};
  // The same two bytes are one character under UTF-8 and two under 437, so only the tag decides
  // the text.
  EXPECT_EQ((TRawByteString{Bytes, CP_UTF8}.Text()), u"é");
  EXPECT_EQ((TRawByteString{Bytes, CP_OEM437}.Text()), u"├⌐");
}

TEST(RawByteStringTest, MakeEncodesAndTags) {
  EXPECT_EQ(MakeRawByteString(u"é", CP_UTF8), (TRawByteString{{0xC3, 0xA9}, CP_UTF8}));
  EXPECT_EQ(MakeRawByteString(u"é", CP_OEM437), (TRawByteString{{0x82}, CP_OEM437}));
}

TEST(StrayBytesTest, EveryByteStringComesBackAsItWas) {
  // A stray byte B becomes the unit 0xDC00 + B, so 0xE9 turns into 0xDCE9. The encoded surrogate
  // ED B2 80 would decode to DC80, the very unit that stands for a stray 0x80, so its three bytes
  // are carried one by one. In the last row D800 and DC80 form a real pair, U+10080, and encoding
  // has to recognise pairs before it looks for stray units.
  const struct {
    std::string Bytes;
    std::u16string Text;
  } Cases[] = {
      {"caf\xC3\xA9", u"café"},                              // UTF-8 stays UTF-8
      {"caf\xE9", u"caf\xDCE9"},                             // a Latin-1 byte
      {"\xF0\x9F\x98", u"\xDCF0\xDC9F\xDC98"},               // a sequence cut short
      {"\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},               // an encoded surrogate
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                         // an overlong form
      {"\xF0\x90\x82\x80", std::u16string{0xD800, 0xDC80}},  // a pair whose low half looks stray
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Bytes);
    EXPECT_EQ(BytesToUtf16(Case.Bytes), Case.Text);
    EXPECT_EQ(Utf16ToBytes(Case.Text), Case.Bytes);
    // Stray units appear exactly when the bytes are not valid UTF-8. For the last row to pass, the
    // low half of a pair must not be counted as one.
    EXPECT_EQ(IsValidUtf8(Case.Bytes), !HoldsStrayBytes(Case.Text));
    EXPECT_EQ(DecodeText(TBytes(Case.Bytes.begin(), Case.Bytes.end()), CP_UNIX_BYTES), Case.Text);
  }
}

TEST(StrayBytesTest, OtherLoneSurrogatesStayReplaced) {
  // The unit DC41 would stand for byte 0x41, plain ASCII, which always decodes and so is never
  // stray. It is replaced like any other lone surrogate.
  EXPECT_EQ(Utf16ToBytes(std::u16string{u'a', 0xDC41}), "a\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToBytes(std::u16string{0xD800}), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace corvane
