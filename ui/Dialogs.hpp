// Everything modal the window shows, behind one seam: the program gets Qt's dialogs (QtDialogs),
// tests answer them from a script.
#pragma once

#include <QString>
#include <QStringList>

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
};

}  // namespace corvane
