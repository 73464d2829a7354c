// The archives opened last, newest first, kept in the program's settings from one run to the next.
#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

inline constexpr int MaxRecentArchives = 8;

QStringList RecentArchives();
// Path first, once, the oldest going beyond MaxRecentArchives.
void RememberRecentArchive(const QString& Path);
void ForgetRecentArchive(const QString& Path);
void ClearRecentArchives();

// List with Path first and no second time, at most MaxRecentArchives long.
QStringList WithRecent(QStringList List, const QString& Path);

}  // namespace corvane
