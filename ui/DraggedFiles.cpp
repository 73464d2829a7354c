/*
 * Turns the names of extracted entries into file addresses for a drag. Names are first resolved to
 * clean paths under the folder and kept if they exist there, then paths covered by a kept parent
 * folder are dropped.
 */
#include "ui/DraggedFiles.hpp"

#include <set>

#include <QFileInfo>

namespace corvane {

namespace {

// The added slash keeps "/t/ab" from counting as inside "/t/a"; a folder is not inside itself.
bool IsInside(const QString& Path, const QString& Folder) { return Path.startsWith(Folder + u'/'); }

}  // namespace

QList<QUrl> ExtractedFiles(const QDir& Folder, const QStringList& Names) {
  const QString Root = QDir::cleanPath(Folder.absolutePath());
  std::set<QString> Paths;
  for (const QString& Name : Names) {
    // Cleaning resolves ".." before the check, so "../x" falls outside Root and is skipped; it
    // also makes "a/" and "a" the same path.
    const QString Path = QDir::cleanPath(Folder.absoluteFilePath(Name));
    if (IsInside(Path, Root) && QFileInfo::exists(Path)) {
      Paths.insert(Path);
    }
  }
  const auto InsideAnother = [&](const QString& Path) {
    // Climbs parent by parent up to Root: with "/t" as Root and "/t/a" kept, "/t/a/b/c" tries
    // "/t/a/b", then finds "/t/a".
    for (QString Up = QFileInfo(Path).path(); IsInside(Up, Root); Up = QFileInfo(Up).path()) {
      if (Paths.count(Up) != 0) return true;
    }
    return false;
  };
  QList<QUrl> Files;
  for (const QString& Path : Paths) {
    if (!InsideAnother(Path)) {
      Files << QUrl::fromLocalFile(Path);
    }
  }
  return Files;
}

}  // namespace corvane
