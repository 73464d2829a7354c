// The archive object's password questions, put to the user in the window's password dialog.
#pragma once

#include <QString>

#include "archive/ZipFile.hpp"
#include "ui/Dialogs.hpp"
#include "ui/ProgressRun.hpp"

namespace corvane {

// What the password dialog says for the entry FileName.
QString PasswordQuestion(const QString& FileName, bool WrongBefore);

// The handler for an archive object at work under Progress: each question is put through Dialogs
// on the GUI thread, in turn with the progress dialog, while the asking thread waits. A cancel
// gives no password, and the engine then asks no more; so does a cancelled run.
TPasswordEvent PasswordPrompt(TDialogs& Dialogs, TWorkProgress& Progress);

}  // namespace corvane
