#include "ui/EntryCells.hpp"

#include <QDate>
#include <QLocale>

#include "platform/DateTime.hpp"
#include "ui/Percentage.hpp"

namespace corvane {

QString ShortDateText(uint32_t ModifiedDateTime) {
  const TDateTime Stored = FileDateToDateTime(ModifiedDateTime);
  const QDate Date(Stored.Year, Stored.Month, Stored.Day);
  return Date.isValid() ? QLocale::system().toString(Date, QLocale::ShortFormat) : QString();
}

QStringList EntryCells(const TZipHeader& Entry) {
  const int64_t Percentage = CompressionPercentage(Entry.CompressedSize, Entry.UncompressedSize);
  return {
      QString::fromStdU16String(Entry.FileName.Text()),
      QString::number(Entry.CompressedSize),
      QString::number(Entry.UncompressedSize),
      QString::number(Percentage) + QStringLiteral(" %"),
      ShortDateText(Entry.ModifiedDateTime),
      QString::fromStdU16String(Entry.FileComment.Text()),
  };
}

}  // namespace corvane
