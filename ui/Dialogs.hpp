// Everything modal the window shows, and the shell it calls, behind one seam: the program gets
// Qt's dialogs and services (QtDialogs), tests answer them from a script.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include "ui/OpenDialog.hpp"

namespace corvane {

enum TMsgDlgType { mtWarning, mtError, mtInformation };

class TDialogs {
public:
  virtual ~TDialogs() = default;

  // The chosen paths in the dialog's order; empty when the user cancels.
  virtual QStringList ExecuteOpenDialog(const TOpenDialog& Dialog) = 0;
  // The chosen folder; empty when the user cancels.
  virtual QString SelectDirectory(const QString& Caption) = 0;
  // A modal message with the kind's icon and caption and one OK button.
  virtual void MessageDlg(const QString& Text, TMsgDlgType Kind) = 0;
  // The application's default error report for an error no handler dealt with.
  virtual void ShowException(const QString& Text) = 0;
  // Opens Address with the user's default handler for it; a failure is not reported.
  virtual void ShellOpen(const QUrl& Address) = 0;
};

}  // namespace corvane
