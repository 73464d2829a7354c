/*
 * Produces the display texts of an entry's row and, separately, the values the row sorts by. Both
 * lists are built in the same column order and take the time, percentage and method from the same
 * sources, so a cell and its key describe the same thing.
 */
#include "ui/EntryCells.hpp"

#include <limits>

#include <QDateTime>

#include "archive/EntryInfo.hpp"
#include "ui/Percentage.hpp"

namespace corvane {

namespace {

// The traditional format counts in steps of 1024 with one decimal, so 1536 bytes read as 1.5 kB,
// with the locale's decimal sign.
QString SizeText(uint64_t Size, const QLocale& Locale) {
  return Locale.formattedDataSize(static_cast<qint64>(Size), 1, QLocale::DataSizeTraditionalFormat);
}

}  // namespace

QString ModifiedText(const TZipHeader& Entry, const QLocale& Locale) {
  const auto Modified = ModifiedTimeOf(Entry);
  if (!Modified) {
    return {};
  }
  return Locale.toString(QDateTime::fromSecsSinceEpoch(Modified->Seconds), QLocale::ShortFormat);
}

QString MethodText(const TZipHeader& Entry) {
  // Methods 0, 8 and 9 are named here; any other number gets its name from CompressionMethodName.
  switch (const TZipCompression Method = DataCompressionOf(Entry)) {
    case 0: return QStringLiteral("Sin comprimir");
    case 8: return QStringLiteral("Deflate");
    case 9: return QStringLiteral("Deflate64");
    default: return QString::fromStdU16String(CompressionMethodName(Method));
  }
}

QStringList EntryCells(const TZipHeader& Entry, const QLocale& Locale) {
  const int64_t Percentage = CompressionPercentage(Entry.CompressedSize, Entry.UncompressedSize);
  // The position in this list is the column number, so a change here needs the same change in
  // EntrySortKeys.
  return {
      QString::fromStdU16String(Entry.FileName.Text()),
      SizeText(Entry.CompressedSize, Locale),
      SizeText(Entry.UncompressedSize, Locale),
      QString::number(Percentage) + QStringLiteral(" %"),
      ModifiedText(Entry, Locale),
      QString::fromStdU16String(Entry.FileComment.Text()),
      MethodText(Entry),
  };
}

QVariantList EntrySortKeys(const TZipHeader& Entry) {
  const auto Modified = ModifiedTimeOf(Entry);
  // Numbers are kept as numbers because text would put "1000" before "900"; the sizes stay
  // unsigned so that the full 64-bit range keeps its order.
  return {
      QString::fromStdU16String(Entry.FileName.Text()),
      QVariant::fromValue<qulonglong>(Entry.CompressedSize),
      QVariant::fromValue<qulonglong>(Entry.UncompressedSize),
      QVariant::fromValue<qlonglong>(CompressionPercentage(Entry.CompressedSize, Entry.UncompressedSize)),
      // An entry without a time sorts before every one with a time.
      QVariant::fromValue<qlonglong>(Modified ? Modified->Seconds : std::numeric_limits<qlonglong>::min()),
      QString::fromStdU16String(Entry.FileComment.Text()),
      MethodText(Entry),
  };
}

}  // namespace corvane
