// The seam's real side: Qt's file, folder and message dialogs, and its desktop services.
#pragma once

#include "ui/Dialogs.hpp"

namespace corvane {

class TQtDialogs : public TDialogs {
public:
  QStringList ExecuteOpenDialog(const TOpenDialog& Dialog) override;
  QString ExecuteSaveDialog(const TOpenDialog& Dialog) override;
  QString SelectDirectory(const QString& Caption, const QString& Directory) override;
  TAnswer Question(const QString& Text, TAnswers Answers) override;
  void MessageDlg(const QString& Text, TMsgDlgType Kind) override;
  void ShowException(const QString& Text) override;
  bool ShellOpen(const QUrl& Address) override;
  bool DragFiles(QWidget& Source, const QList<QUrl>& Files) override;
  void About(const QString& Title, const QString& Text) override;
  std::unique_ptr<TProgressDialog> ShowProgress(const QString& Caption, std::function<void()> OnCancel) override;
  std::optional<QString> AskPassword(const QString& FileName, bool WrongBefore) override;
  TExistingAnswer AskExisting(const QString& Text, bool ForAllOffered) override;
  void ShowProperties(const QString& Title, const QList<TPropertyRow>& Rows) override;
  void PopupMenu(const QList<QAction*>& Actions, const QPoint& At) override;
  // About half a second: shorter work passes without a dialog.
  std::chrono::milliseconds ProgressDelay() const override;
};

}  // namespace corvane
