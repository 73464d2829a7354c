// The archive object's password questions, put to the user in the window's password dialog.
#pragma once

#include <QString>

#include "archive/ZipFile.hpp"
#include "ui/Dialogs.hpp"

namespace corvane {

// What the password dialog says for the entry FileName.
QString PasswordQuestion(const QString& FileName, bool WrongBefore);

// The handler for an archive object that works off the GUI thread: each question is put through
// Dialogs on the GUI thread while the asking thread waits; asked on the GUI thread, at once. A
// cancel gives no password, and the engine then asks no more.
TPasswordEvent PasswordPrompt(TDialogs& Dialogs);

}  // namespace corvane
