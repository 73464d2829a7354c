// What the properties dialog tells of an archive and of one of its entries, line by line.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QList>
#include <QLocale>
#include <QString>

#include "archive/ZipFile.hpp"
#include "ui/Dialogs.hpp"

namespace corvane {

// What the window knows of the archive it shows.
struct TArchiveFacts {
  QString Path;
  uint64_t FileSize = 0;
  std::vector<TZipHeader> Entries;
  QString Comment;
  TZipRecovery Recovery;
};

QList<TPropertyRow> ArchiveProperties(const TArchiveFacts& Archive, const QLocale& Locale = QLocale());

// Every field of the entry's record in words; LinkTarget for a link's entry, where it was read.
QList<TPropertyRow> EntryProperties(const TZipHeader& Entry, const std::optional<QString>& LinkTarget,
                                    const QLocale& Locale = QLocale());

// The dialogs' titles.
QString ArchivePropertiesTitle(const QString& Path);
QString EntryPropertiesTitle(const TZipHeader& Entry);

}  // namespace corvane
