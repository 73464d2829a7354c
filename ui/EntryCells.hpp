// The texts of one entry's row in the entry list.
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

#include "archive/ZipFile.hpp"

namespace corvane {

// The date half of an MS-DOS date and time in the system's short date format; empty when it
// names no calendar date.
QString ShortDateText(uint32_t ModifiedDateTime);

// Name, compressed size, uncompressed size, percentage, date and comment, in column order.
QStringList EntryCells(const TZipHeader& Entry);

}  // namespace corvane
