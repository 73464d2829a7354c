// What a drag of entries out of the window carries, once they are extracted.
#pragma once

#include <QDir>
#include <QList>
#include <QStringList>
#include <QUrl>

namespace corvane {

// The files and folders that extracting entries Names into Folder made, as addresses, in name
// order: one for each name that is there now, leaving out what lies inside another one of them.
QList<QUrl> ExtractedFiles(const QDir& Folder, const QStringList& Names);

}  // namespace corvane
