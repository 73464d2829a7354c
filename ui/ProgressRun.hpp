// Long work off the GUI thread, under a progress dialog that lets the user cancel it.
#pragma once

#include <functional>

#include <QString>

#include "archive/ZipFile.hpp"
#include "ui/Dialogs.hpp"

namespace corvane {

// Where the work reports, and asks its questions, from its own thread.
class TWorkProgress {
public:
  // The entry at hand, and how far all of the work has come; false once the user has cancelled.
  virtual bool Report(const TZipProgress& Progress) = 0;
  // Runs Question, which shows a modal dialog of its own, on the GUI thread while the work waits.
  // The progress dialog is closed first, so that the question is the one window that takes
  // input, and comes back after the answer; the delay before it shows counts from the answer.
  // After a cancel nothing more is asked and Question does not run.
  virtual void Ask(const std::function<void()>& Question) = 0;

protected:
  ~TWorkProgress() = default;
};

using TProgressWork = std::function<void(TWorkProgress& Progress)>;

// Runs Work on a thread of its own and returns once it has ended, raising what it raised.
// Meanwhile the window repaints but takes no input, drags and drops refused among it; once Work has lasted Dialogs.ProgressDelay(),
// a modal progress dialog shows Caption and what Work reports. The dialog is gone when this
// returns.
void RunWithProgress(TDialogs& Dialogs, const QString& Caption, const TProgressWork& Work);

}  // namespace corvane
