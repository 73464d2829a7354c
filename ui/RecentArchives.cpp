/*
 * Keeps the recent list in the settings; remembering and forgetting both read it, change a copy
 * and store it whole.
 */
#include "ui/RecentArchives.hpp"

#include "ui/Settings.hpp"

namespace corvane {

namespace {

const QString RecentArchivesKey = QStringLiteral("RecentArchives");

void Store(const QStringList& List) { ProgramSettings()->setValue(RecentArchivesKey, List); }

}  // namespace

QStringList RecentArchives() { return ProgramSettings()->value(RecentArchivesKey).toStringList(); }

QStringList WithRecent(QStringList List, const QString& Path) {
  // Removing before prepending avoids a duplicate; paths match by exact text, case included.
  List.removeAll(Path);
  List.prepend(Path);
  return List.mid(0, MaxRecentArchives);
}

void RememberRecentArchive(const QString& Path) { Store(WithRecent(RecentArchives(), Path)); }

void ForgetRecentArchive(const QString& Path) {
  QStringList List = RecentArchives();
  List.removeAll(Path);
  Store(List);
}

void ClearRecentArchives() { Store({}); }

}  // namespace corvane
