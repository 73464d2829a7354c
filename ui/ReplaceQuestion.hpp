// Which entries an extraction may write, once the user has said which of the files already in
// the target folder they may replace.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QString>

#include "ui/Dialogs.hpp"

namespace corvane {

// The file that extracting an entry named Name into Folder would replace; none for a folder's
// entry, for a name that leads out of Folder (the engine refuses it) and when nothing is there.
std::optional<QString> ReplacedFile(const QDir& Folder, const QString& Name);

// For each of Names, the archive's entry names in entry order, whether it takes part. An entry
// that would replace a file does so only if the user says yes to a question about that file; "Sí a
// todo" and "No a todo" answer the questions still to come. None when the user cancels.
std::optional<std::vector<bool>> EntriesToExtract(TDialogs& Dialogs, const QDir& Folder,
                                                  const std::vector<std::u16string>& Names);

}  // namespace corvane
