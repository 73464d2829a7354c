// The listing's own formatting: a plain name goes as its bytes and any other as PrintableText
// makes it, numbers right-aligned, dates with their digits and beyond the usual ranges as printf
// writes them.
#include <gtest/gtest.h>

#include <string>

#include "app/cli/Formatting.hpp"

namespace corvane::test {
namespace {

// Drives the listing's append helpers with fixed inputs and compares the exact text. Given and
// Bytes build the raw names of NameCases, and the parameterized test checks each one twice,
// against a literal and against PrintableText of the same name. Numbers and dates have a test
// each, with values wider than their fields.
struct TNameCase {
  const char* Title;
  TRawByteString Name;
  std::string Printed;
};

// The bytes say "plain" while the text is set apart from them, so a printer that looked only at
// the bytes would fail the GivenText case.
TRawByteString Given(const char* Bytes, std::u16string Text) {
  TRawByteString Name(TBytes(Bytes, Bytes + std::char_traits<char>::length(Bytes)), CP_OEM437);
  Name.Given = std::move(Text);
  return Name;
}

TRawByteString Bytes(std::string_view Text, uint16_t CodePage) {
  return TRawByteString(TBytes(Text.begin(), Text.end()), CodePage);
}

const TNameCase NameCases[] = {
    {"Plain", Bytes("d000/t000001.txt", CP_OEM437), "d000/t000001.txt"},
    {"Backslash", Bytes("a\\b", CP_OEM437), "a\\\\b"},
    {"Control", Bytes("a\tb\x7f", CP_UTF8), "a\\tb\\x7f"},
    {"Utf8", Bytes("\xc3\xa9t\xc3\xa9", CP_UTF8), "\xc3\xa9t\xc3\xa9"},
    {"CodePage437", Bytes("\x82", CP_OEM437), "\xc3\xa9"},
    {"GivenText", Given("plain", u"\u00e9"), "\xc3\xa9"},
};

class PrintableName : public testing::TestWithParam<TNameCase> {};

TEST_P(PrintableName, IsWhatPrintableTextMakesOfItsText) {
  // The prefix shows that the name is added to Out and does not replace it.
  std::string Out = "> ";
  AppendPrintableName(Out, GetParam().Name);
  EXPECT_EQ(Out, "> " + GetParam().Printed);
  EXPECT_EQ(Out, "> " + PrintableText(GetParam().Name.Text()));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintableName, testing::ValuesIn(NameCases),
                         [](const testing::TestParamInfo<TNameCase>& Info) { return std::string(Info.param.Title); });

TEST(AppendRight, PadsToTheWidthAndNeverCuts) {
  std::string Out;
  AppendRight(Out, 0, 3);
  AppendRight(Out, 42, 4);
  // Twenty digits in a width of 5: the width is a minimum, so the whole number follows "  42"
  // directly.
  AppendRight(Out, 18446744073709551615u, 5);
  EXPECT_EQ(Out, "  0  4218446744073709551615");
}

TEST(AppendDateTime, WritesEachFieldWithItsDigits) {
  const struct {
    TDateTime Value;
    const char* Text;
  } Cases[] = {{{2024, 6, 1, 9, 5, 7}, "2024-06-01 09:05:07"},
               {{1980, 12, 31, 23, 59, 59}, "1980-12-31 23:59:59"},
               {{10000, 1, 1, 0, 0, 0}, "10000-01-01 00:00:00"},
               {{-1, 1, 1, 0, 0, 0}, "-001-01-01 00:00:00"}};
  for (const auto& Case : Cases) {
    std::string Out;
    AppendDateTime(Out, Case.Value);
    EXPECT_EQ(Out, Case.Text);
    // FormatDateTime must agree with the appending form, also for year -1, where the sign takes
    // one of the four places.
    EXPECT_EQ(FormatDateTime(Case.Value), Case.Text);
  }
}

}  // namespace
}  // namespace corvane::test
