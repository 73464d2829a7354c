// The application's default error report: what a handler lets through ends there, shown to the
// user, and never reaches Qt.
#pragma once

#include <exception>

#include <QString>

#include "ui/Dialogs.hpp"

namespace corvane {

// Message with a full stop added when its last character's code is above that of "."; so a
// message ending in ".", "!", ")" or a space is left as it is.
QString ErrorReportText(const QString& Message);

// Runs Handler; an error it raises goes to Dialogs' error report.
template <class Handler>
void Guarded(TDialogs& Dialogs, Handler&& Run) noexcept {
  try {
    Run();
  } catch (const std::exception& Error) {  // corvane::Exception's what() is its message
    Dialogs.ShowException(ErrorReportText(QString::fromUtf8(Error.what())));
  }
}

}  // namespace corvane
