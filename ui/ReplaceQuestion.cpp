/*
 * Maps entry names to paths under the target folder, asks about each one that is already a file
 * until an answer covers the rest, and returns one flag for each name.
 */
#include "ui/ReplaceQuestion.hpp"

#include <QFileInfo>

namespace corvane {

std::optional<QString> ReplacedFile(const QDir& Folder, const QString& Name) {
  if (Name.endsWith(u'/')) {
    return std::nullopt;
  }
  const QString Target = QDir::cleanPath(Folder.absoluteFilePath(Name));
  // The slash belongs to the prefix: in /tmp/out, "../outside/a" cleans to /tmp/outside/a, which
  // starts with /tmp/out but not with /tmp/out/.
  if (!Target.startsWith(QDir::cleanPath(Folder.absolutePath()) + u'/') || !QFileInfo(Target).isFile()) {
    return std::nullopt;
  }
  return Target;
}

std::optional<std::vector<bool>> EntriesToExtract(TDialogs& Dialogs, const QDir& Folder,
                                                  const std::vector<std::u16string>& Names) {
  std::vector<bool> Taken(Names.size(), true);
  std::optional<bool> ForAll;
  for (size_t Index = 0; Index < Names.size(); ++Index) {
    const auto Replaced = ReplacedFile(Folder, QString::fromStdU16String(Names[Index]));
    if (!Replaced) {
      continue;
    }
    // Only colliding entries get here, so after "no to all" a name with no file in its place still
    // keeps its true.
    if (ForAll) {
      Taken[Index] = *ForAll;
      continue;
    }
    const QString Text = QStringLiteral(
                             "El fichero «%1» ya existe.\n¿Desea reemplazarlo por el del archivo "
                             "comprimido?")
                             .arg(QDir::toNativeSeparators(*Replaced));
    switch (Dialogs.Question(Text, anYes | anNo | anYesToAll | anNoToAll | anCancel)) {
      case anYes: break;
      case anYesToAll: ForAll = true; break;
      case anNoToAll:
        ForAll = false;
        Taken[Index] = false;
        break;
      case anNo: Taken[Index] = false; break;
      case anCancel: return std::nullopt;
    }
  }
  return Taken;
}

}  // namespace corvane
