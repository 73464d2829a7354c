/*
 * Checks what the list shows and sorts by for one ZIP entry, without opening a window or an
 * archive. Entry() builds a header in memory, a test changes the fields it is about, and
 * EntryCells() and EntrySortKeys() run that header through every column in order, so an index into
 * their results is a column number. SizeText, ModifiedText and MethodText are also called
 * directly. Texts that depend on the locale are mostly checked with the fixed Spanish one, so the
 * machine's settings do not matter.
 */
#include "ui/EntryColumns.hpp"
#include "ui/SizeText.hpp"

#include <QDateTime>
#include <gtest/gtest.h>

#include "tests/ui/QtPrinters.hpp"

namespace corvane {
namespace {

// 14 September 2011 in the high half, 13:41:30 in the low half.
constexpr uint32_t September14th2011 = (2011u - 1980u) << 25 | 9u << 21 | 14u << 16 | 0x6d2f;

const QLocale Spanish(QLocale::Spanish, QLocale::Spain);

// The bytes go in as they would stand in the archive; the code page only says how to read them.
TRawByteString Stored(std::initializer_list<uint8_t> Bytes, uint16_t CodePage) {
  return TRawByteString{TBytes(Bytes), CodePage};
}

TZipHeader Entry(uint64_t Compressed, uint64_t Uncompressed) {
  TZipHeader Header;
  Header.CompressionMethod = 8;
  Header.CompressedSize = Compressed;
  Header.UncompressedSize = Uncompressed;
  // The low half packs the time as 13 << 11 | 41 << 5 | 15. Seconds are counted in twos, so 15
  // stands for 30.
  Header.ModifiedDateTime = September14th2011;
  Header.FileName = Stored({'a', '.', 't', 'x', 't'}, CP_UTF8);
  return Header;
}

// The texts of the entry's row, and what each column sorts by, as the columns give them.
QStringList EntryCells(const TZipHeader& Header, const QLocale& Locale = QLocale()) {
  QStringList Cells;
  for (const TEntryColumn& Column : EntryColumns()) Cells << Column.Text(Header, Locale);
  return Cells;
}
// A column without a sort key gives an invalid QVariant instead of being left out, which keeps the
// indexes equal to the column numbers.
QVariantList EntrySortKeys(const TZipHeader& Header) {
  QVariantList Keys;
  for (const TEntryColumn& Column : EntryColumns())
    Keys << (Column.SortKey ? Column.SortKey(Header) : QVariant());
  return Keys;
}

// The extended timestamp's extra field with a modification time only.
TBytes ExtendedTimestamp(uint32_t Seconds) {
  // Little-endian throughout: the tag 0x5455, then the length 5 for one flag byte and four bytes
  // of time. Flag 1 says that only the modification time follows, in seconds since 1970.
  return {0x55,
          0x54,
          5,
          0,
          1,
          static_cast<uint8_t>(Seconds),
          static_cast<uint8_t>(Seconds >> 8),
          static_cast<uint8_t>(Seconds >> 16),
          static_cast<uint8_t>(Seconds >> 24)};
}

// The six columns of the first window with their captions and widths, the sizes and the
// percentage on the right; then the method's.
TEST(EntryColumns, KeepTheFirstWindowsLookAndAddTheMethod) {
  QStringList Titles;
  std::vector<int> Widths;
  QStringList Right;
  for (const TEntryColumn& Column : EntryColumns()) {
    Titles << Column.Title;
    Widths.push_back(Column.Width);
    if (Column.Alignment & Qt::AlignRight) Right << Column.Title;
  }
  EXPECT_EQ(Titles, (QStringList{"Nombre", "Tam. Comprimido", "Tam. Descomp.", "Porcentaje", "Mod. Date",
                                 "Comentario", "Método"}));
  EXPECT_EQ(Widths, (std::vector<int>{205, 93, 104, 64, 69, 73, 20}));
  EXPECT_EQ(Right, (QStringList{"Tam. Comprimido", "Tam. Descomp.", "Porcentaje"}));
}

TEST(EntryCells, ShowsEveryColumnOfAnEntryInTheLocalesUnits) {
  TZipHeader Header = Entry(2700, 20000);
  Header.FileComment = Stored({'n', 'o', 't', 'e'}, CP_UTF8);
  // 2700 / 1024 is 2.64 and 20000 / 1024 is 19.53. The share is 13.5 percent, which rounds to 14.
  EXPECT_EQ(EntryCells(Header, Spanish),
            (QStringList{"a.txt", "2,6 KiB", "19,5 KiB", "14 %", "14/9/11 13:41", "note", "Deflate"}));
}

struct TSizeCase {
  uint64_t Size;
  const char* Text;
};

class SizeTexts : public ::testing::TestWithParam<TSizeCase> {};

// 1023 is still short of one KiB and stays in bytes. 4294967295 is one byte short of 4 GiB and
// shows as 4,0 only through rounding.
TEST_P(SizeTexts, ReadInTheLargestUnitThatKeepsAWholeNumber) {
  EXPECT_EQ(SizeText(GetParam().Size, Spanish), QString::fromUtf8(GetParam().Text));
  EXPECT_EQ(EntryCells(Entry(GetParam().Size, GetParam().Size), Spanish)[2], QString::fromUtf8(GetParam().Text));
}

// IEC units, powers of 1,024, as Qt's file dialog writes them: 3,057,000 bytes are 2,92 MiB there.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeTexts,
    ::testing::Values(TSizeCase{0, "0 bytes"}, TSizeCase{1023, "1023 bytes"}, TSizeCase{1024, "1,0 KiB"},
                      TSizeCase{1536 * 1024, "1,5 MiB"}, TSizeCase{3057000, "2,9 MiB"},
                      TSizeCase{4294967295u, "4,0 GiB"}, TSizeCase{5ull << 40, "5,0 TiB"}));

TEST(EntryCells, EmptyEntryReadsZeroPercentWhateverItsCompressedSize) {
  // With an uncompressed size of 0 there is nothing to divide by, so the share is set to 0.
  EXPECT_EQ(EntryCells(Entry(2, 0))[3], "0 %");
}

TEST(EntryCells, DecodesNamesAndCommentsByTheirCodePage) {
  TZipHeader Header = Entry(1, 1);
  // The same bytes in both fields: C3 B1 is one ñ in UTF-8 but two characters in code page 437.
  Header.FileName = Stored({'a', 0xC3, 0xB1, 'o'}, CP_UTF8);
  Header.FileComment = Stored({'a', 0xC3, 0xB1, 'o'}, CP_OEM437);
  const QStringList Cells = EntryCells(Header);
  EXPECT_EQ(Cells[0], QStringLiteral("año"));
  EXPECT_EQ(Cells[5], QStringLiteral("a├▒o"));
}

// An MS-DOS time carries no zone, so it is shown as it stands, without conversion.
TEST(ModifiedText, ShowsTheMsDosTimeAsTheLocalTimeOfDay) {
  EXPECT_EQ(ModifiedText(Entry(1, 1), Spanish), "14/9/11 13:41");
  EXPECT_EQ(ModifiedText(Entry(1, 1), QLocale::c()),
            QLocale::c().toString(QDateTime(QDate(2011, 9, 14), QTime(13, 41, 30)), QLocale::ShortFormat));
}

TEST(ModifiedText, PrefersTheExtendedTimestamp) {
  TZipHeader Header = Entry(1, 1);
  const QDateTime Moment(QDate(2026, 12, 21), QTime(18, 5, 0));
  // The header still says 2011, so a text from 2026 can only come from the extra field.
  Header.ExtraField = ExtendedTimestamp(static_cast<uint32_t>(Moment.toSecsSinceEpoch()));
  // The length is a field of its own and has to be set along with the bytes.
  Header.ExtraFieldLength = static_cast<uint16_t>(Header.ExtraField.size());
  EXPECT_EQ(ModifiedText(Header, Spanish), "21/12/26 18:05");
  EXPECT_EQ(EntrySortKeys(Header)[4].toLongLong(), Moment.toSecsSinceEpoch());
}

TEST(ModifiedText, IsEmptyForAStoredValueThatNamesNoDate) {
  const uint32_t NoDates[] = {
      0,                                       // month 0, day 0
      (31u << 25) | (13u << 21) | (1u << 16),  // month 13
      (31u << 25) | (2u << 21) | (30u << 16),  // 30 February
      (20u << 25) | (4u << 21) | (0u << 16),   // day 0
  };
  for (const uint32_t Stored : NoDates) {
    // There is no extended timestamp to fall back on, so a date that does not exist must give an
    // empty text, not a neighbouring day.
    TZipHeader Header = Entry(1, 1);
    Header.ModifiedDateTime = Stored;
    EXPECT_EQ(ModifiedText(Header), QString()) << std::hex << Stored;
  }
}

TEST(MethodText, NamesTheMethodUnderTheEncryption) {
  TZipHeader Header = Entry(1, 1);
  EXPECT_EQ(MethodText(Header), "Deflate");
  Header.CompressionMethod = 0;
  EXPECT_EQ(MethodText(Header), "Sin comprimir");
  Header.CompressionMethod = 12;
  EXPECT_EQ(MethodText(Header), "BZIP2");
  // AES: method 99, the method under it in the extra field (vendor version 2, "AE", 256 bits, deflate).
  Header.CompressionMethod = 99;
  // Bit 0 of the flags marks the entry as encrypted.
  Header.Flag = 1;
  // Tag 0x9901 and length 7, both little-endian. The last two bytes, 8 and 0, are the real method;
  // with the four bytes of tag and length that makes 11.
  Header.ExtraField = {0x01, 0x99, 7, 0, 2, 0, 'A', 'E', 3, 8, 0};
  Header.ExtraFieldLength = 11;
  EXPECT_EQ(MethodText(Header), "Deflate");
}

TEST(EntrySortKeys, SortsNumbersAsNumbersAndAnEntryWithoutATimeFirst) {
  // The size is above the range of a signed 32-bit number, so a key cut to that would turn
  // negative and sort first.
  TZipHeader Header = Entry(900, 4294967295u);
  const QVariantList Keys = EntrySortKeys(Header);
  ASSERT_EQ(Keys.size(), 7);
  EXPECT_FALSE(Keys[0].isValid()) << "the name sorts by its text";
  EXPECT_EQ(Keys[1].toULongLong(), 900u);
  EXPECT_EQ(Keys[2].toULongLong(), 4294967295u);
  EXPECT_EQ(Keys[3].toLongLong(), 0);
  EXPECT_EQ(Keys[4].toLongLong(), QDateTime(QDate(2011, 9, 14), QTime(13, 41, 30)).toSecsSinceEpoch());
  Header.ModifiedDateTime = 0;
  // An entry without a valid date still gets a number as its key, one below that of a real date.
  EXPECT_LT(EntrySortKeys(Header)[4].toLongLong(), Keys[4].toLongLong());
}

}  // namespace
}  // namespace corvane
