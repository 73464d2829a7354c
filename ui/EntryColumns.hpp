// The entry list's columns, one row each: a column's title, width, alignment, text and sort key
// are written in its row and nowhere else, and the grid's set-up, titles, listing, fitting and
// saved widths all read the table.
#pragma once

#include <vector>

#include <QLocale>
#include <QString>
#include <QVariant>

#include "archive/ZipFile.hpp"

namespace corvane {

struct TEntryColumn {
  QString Key;  // the column's name among the saved widths, never shown
  QString Title;
  int Width = 0;  // at start, in pixels
  Qt::Alignment Alignment;
  // Widened after a listing to what its texts need, until the user sets the widths; the names
  // as far as the other columns leave room.
  bool FitsTexts = false;
  QString (*Text)(const TZipHeader& Entry, const QLocale& Locale) = nullptr;
  // What the column sorts by where its text would sort wrong (numbers, times); none: its text.
  QVariant (*SortKey)(const TZipHeader& Entry) = nullptr;
};

// Left to right: name, compressed size, uncompressed size, percentage, date and comment, then the
// method's. The last one takes whatever width the window leaves.
const std::vector<TEntryColumn>& EntryColumns();
// The column of the entries' names, which the search looks in.
int NameColumn();

// The entry's modification time from the best source it has, as a date and a time of day in the
// locale's short format; empty when it names no moment.
QString ModifiedText(const TZipHeader& Entry, const QLocale& Locale = QLocale());

// The method that compresses the entry's data, by its usual name.
QString MethodText(const TZipHeader& Entry);
// The cipher that encrypts the entry's data, "AES-256" or "ZipCrypto"; empty for none. The method
// column shows it after the method: "Deflate · AES-256".
QString CipherText(const TZipHeader& Entry);

}  // namespace corvane
