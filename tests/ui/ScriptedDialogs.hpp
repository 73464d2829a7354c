// The seam's scripted side: answers given in advance, everything shown written to a log.
#pragma once

#include <deque>

#include "ui/Dialogs.hpp"

namespace corvane {

class TScriptedDialogs : public TDialogs {
public:
  // Taken in order; an empty answer, or none left, cancels.
  std::deque<QStringList> FileAnswers;
  std::deque<QString> FolderAnswers;

  // In order: "dialog: TITLE", "refused: PATH", "folder: CAPTION", "error: TEXT",
  // "warning: TEXT", "information: TEXT", "report: TEXT", "open: ADDRESS".
  QStringList Shown;

  QStringList ExecuteOpenDialog(const TOpenDialog& Dialog) override;
  QString SelectDirectory(const QString& Caption) override;
  void MessageDlg(const QString& Text, TMsgDlgType Kind) override;
  void ShowException(const QString& Text) override;
  void ShellOpen(const QUrl& Address) override;
};

}  // namespace corvane
