// The texts of one entry's row in the entry list, and what each column sorts by.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "archive/ZipFile.hpp"

namespace corvane {

// The entry's modification time from the best source it has, as a date and a time of day in the
// locale's short format; empty when it names no moment.
QString ModifiedText(const TZipHeader& Entry, const QLocale& Locale = QLocale());

// The method that compresses the entry's data, by its usual name.
QString MethodText(const TZipHeader& Entry);

// Name, compressed size, uncompressed size, percentage, date, comment and method, in column
// order; the sizes in the locale's units.
QStringList EntryCells(const TZipHeader& Entry, const QLocale& Locale = QLocale());

// What each of those columns sorts by: the sizes, the percentage and the time as numbers, the
// texts as themselves.
QVariantList EntrySortKeys(const TZipHeader& Entry);

}  // namespace corvane
