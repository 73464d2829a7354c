// The seam's scripted side: answers given in advance, everything shown written to a log.
#pragma once

#include <chrono>
#include <deque>

#include "ui/Dialogs.hpp"

namespace corvane {

class TScriptedDialogs : public TDialogs {
public:
  // Taken in order, by the open and the save dialog alike (the save dialog takes an answer's
  // first path); an empty answer, or none left, cancels.
  std::deque<QStringList> FileAnswers;
  std::deque<QString> FolderAnswers;
  // Questions answered in order; none left: the answer of a closed box.
  std::deque<TAnswer> Answers;
  // How long work runs before its progress dialog shows: by default longer than any test's work.
  std::chrono::milliseconds ProgressAfter = std::chrono::hours(1);
  // Taken in order by the password dialog; nothing, or none left, cancels.
  std::deque<std::optional<QString>> PasswordAnswers;
  // How long the user takes over each password, the events handled meanwhile as under a real
  // modal dialog.
  std::chrono::milliseconds PasswordThinking{0};
  // Progress dialogs open now, and whether one was open while the password dialog was.
  int ProgressOpen = 0;
  bool PasswordUnderProgress = false;
  // Whether "Cancelar" is pressed as soon as the progress dialog shows.
  bool CancelProgress = false;
  // Whether a handler takes what ShellOpen opens.
  bool ShellOpens = true;
  // What DragFiles answers: whether the target took the files.
  bool DragTaken = true;
  // Taken in order by the question about entries of the same name; none left: "Cancelar".
  std::deque<TExistingAnswer> ExistingAnswers;
  // The menu item each popup menu takes, by its caption without "&"; none, or none left: the
  // menu is closed without a choice.
  std::deque<QString> MenuAnswers;
  // The rows of the last properties dialog.
  QList<TPropertyRow> PropertiesShown;
  // What the progress dialog showed, "NAME PERCENT%" each, in order.
  QStringList ProgressShown;

  // In order: "dialog: TITLE", "save: TITLE", "refused: PATH", "folder: CAPTION",
  // "question: TEXT [Sí|No|...]" (the buttons in their order), "error: TEXT", "warning: TEXT",
  // "information: TEXT", "report: TEXT", "open: ADDRESS", "progress: CAPTION",
  // "password: NAME", "password again: NAME" (after a wrong one), "drag: PATH|PATH...",
  // "about: TITLE: TEXT", "existing: TEXT [Reemplazar|...]" (with " + Aplicar a todo" where the
  // check box is offered), "properties: TITLE", "menu: CAPTION|CAPTION|-|..." (a separator as
  // "-", a disabled item in brackets).
  QStringList Shown;
  // The folder each folder dialog opened on, in order.
  QStringList FolderStarts;

  QStringList ExecuteOpenDialog(const TOpenDialog& Dialog) override;
  QString ExecuteSaveDialog(const TOpenDialog& Dialog) override;
  QString SelectDirectory(const QString& Caption, const QString& Directory) override;
  TAnswer Question(const QString& Text, TAnswers Offered) override;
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
  std::chrono::milliseconds ProgressDelay() const override { return ProgressAfter; }

private:
  QStringList Accepted(const TOpenDialog& Dialog);
};

}  // namespace corvane
