#include "ui/EntryCells.hpp"

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

#include "tests/ui/QtPrinters.hpp"

namespace corvane {
namespace {

// 14 September 2011 in the high half.
constexpr uint32_t September14th2011 = (2011u - 1980u) << 25 | 9u << 21 | 14u << 16;

TRawByteString Stored(std::initializer_list<uint8_t> Bytes, uint16_t CodePage) {
  return TRawByteString{TBytes(Bytes), CodePage};
}

TZipHeader Entry(uint32_t Compressed, uint32_t Uncompressed) {
  TZipHeader Header;
  Header.CompressedSize = Compressed;
  Header.UncompressedSize = Uncompressed;
  Header.ModifiedDateTime = September14th2011 | 0x6d2f;  // 13:41:30
  Header.FileName = Stored({'a', '.', 't', 'x', 't'}, CP_UTF8);
  return Header;
}

QString September14th2011Text() { return QLocale::system().toString(QDate(2011, 9, 14), QLocale::ShortFormat); }

TEST(EntryCells, ShowsEveryColumnOfAnEntry) {
  TZipHeader Header = Entry(27, 200);
  Header.FileComment = Stored({'n', 'o', 't', 'e'}, CP_UTF8);
  EXPECT_EQ(EntryCells(Header), (QStringList{"a.txt", "27", "200", "14 %", September14th2011Text(), "note"}));
}

TEST(EntryCells, ShowsTheLargestSizesUnsigned) {
  const QStringList Cells = EntryCells(Entry(4294967295u, 4294967295u));
  EXPECT_EQ(Cells[1], "4294967295");
  EXPECT_EQ(Cells[2], "4294967295");
  EXPECT_EQ(Cells[3], "100 %");
}

TEST(EntryCells, EmptyEntryReadsZeroPercentWhateverItsCompressedSize) {
  EXPECT_EQ(EntryCells(Entry(2, 0))[3], "0 %");
}

TEST(EntryCells, DecodesNamesAndCommentsByTheirCodePage) {
  TZipHeader Header = Entry(1, 1);
  Header.FileName = Stored({'a', 0xC3, 0xB1, 'o'}, CP_UTF8);
  Header.FileComment = Stored({'a', 0xC3, 0xB1, 'o'}, CP_OEM437);
  const QStringList Cells = EntryCells(Header);
  EXPECT_EQ(Cells[0], QStringLiteral("año"));
  EXPECT_EQ(Cells[5], QStringLiteral("a├▒o"));
}

TEST(ShortDateText, ShowsTheDateWhateverTheTimeHalfHolds) {
  EXPECT_FALSE(September14th2011Text().isEmpty());
  EXPECT_EQ(ShortDateText(September14th2011), September14th2011Text());
  EXPECT_EQ(ShortDateText(September14th2011 | 0xffff), September14th2011Text());
}

TEST(ShortDateText, IsEmptyForAStoredValueThatNamesNoDate) {
  const uint32_t NoDates[] = {
      0,                                       // month 0, day 0
      (31u << 25) | (13u << 21) | (1u << 16),  // month 13
      (31u << 25) | (2u << 21) | (30u << 16),  // 30 February
      (20u << 25) | (4u << 21) | (0u << 16),   // day 0
  };
  for (const uint32_t Stored : NoDates) {
    EXPECT_EQ(ShortDateText(Stored), QString()) << std::hex << Stored;
  }
}

}  // namespace
}  // namespace corvane
