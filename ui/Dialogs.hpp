// Everything modal the window shows, and the shell it calls, behind one seam: the program gets
// Qt's dialogs and services (QtDialogs), tests answer them from a script.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QAction>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include "ui/OpenDialog.hpp"

namespace corvane {

enum TMsgDlgType { mtWarning, mtError, mtInformation };

// The answers a question can offer, each a button of its own.
enum TAnswer { anYes = 0x1, anNo = 0x2, anYesToAll = 0x4, anNoToAll = 0x8, anCancel = 0x10 };
Q_DECLARE_FLAGS(TAnswers, TAnswer)

// The button's caption: "Sí", "No", "Sí a todo", "No a todo", "Cancelar".
QString AnswerCaption(TAnswer Answer);
// Answers in the order their buttons stand.
QList<TAnswer> AnswerList(TAnswers Answers);
// What closing a question's box answers: anCancel when it is offered, otherwise anNo.
TAnswer EscapeAnswer(TAnswers Answers);

// What becomes of a file or folder being added that meets entries of its names in the archive.
enum TExistingChoice { ecReplace, ecKeepBoth, ecSkip, ecCancel };
struct TExistingAnswer {
  TExistingChoice Choice = ecCancel;
  bool ForAll = false;  // the same for every one still to come
};

// The button's caption: "Reemplazar", "Mantener ambos", "Omitir", "Cancelar".
QString ExistingCaption(TExistingChoice Choice);
// The check box that answers the questions still to come alike.
inline const QString ForAllCaption = QStringLiteral("Aplicar a todo");

// One line of a properties dialog: what it tells, and its value.
struct TPropertyRow {
  QString Label;
  QString Value;
  friend bool operator==(const TPropertyRow&, const TPropertyRow&) = default;
};

// A modal progress dialog over work that runs off the GUI thread; it closes when destroyed.
class TProgressDialog {
public:
  virtual ~TProgressDialog() = default;
  // The entry the work is at, and how far all of it has come, from 0 to 100.
  virtual void SetProgress(const QString& FileName, int Percent) = 0;
};

class TDialogs {
public:
  virtual ~TDialogs() = default;

  // The chosen paths in the dialog's order; empty when the user cancels.
  virtual QStringList ExecuteOpenDialog(const TOpenDialog& Dialog) = 0;
  // The name for a file to create, from a save-style dialog; empty when the user cancels. The
  // dialog itself never asks about an existing file: the caller does, about the name it makes.
  virtual QString ExecuteSaveDialog(const TOpenDialog& Dialog) = 0;
  // The chosen folder, the dialog opened on Directory; empty when the user cancels.
  virtual QString SelectDirectory(const QString& Caption, const QString& Directory) = 0;
  // A modal message with the kind's icon and caption and one OK button.
  virtual void MessageDlg(const QString& Text, TMsgDlgType Kind) = 0;
  // A modal question with a button for each of Answers, "No" the default one; the one pressed,
  // or EscapeAnswer when the box is closed.
  virtual TAnswer Question(const QString& Text, TAnswers Answers) = 0;
  // The application's default error report for an error no handler dealt with.
  virtual void ShowException(const QString& Text) = 0;
  // Opens Address, a web page or a local file, with the user's default handler for it; whether
  // one took it.
  virtual bool ShellOpen(const QUrl& Address) = 0;
  // Drags Files out of Source to wherever the user drops them, offered as a copy; whether a
  // target took them.
  virtual bool DragFiles(QWidget& Source, const QList<QUrl>& Files) = 0;
  // The box that says what the program is: Title over Text, with the window's icon.
  virtual void About(const QString& Title, const QString& Text) = 0;
  // Shows a modal progress dialog with Caption and a "Cancelar" button; pressing it calls
  // OnCancel.
  virtual std::unique_ptr<TProgressDialog> ShowProgress(const QString& Caption,
                                                        std::function<void()> OnCancel) = 0;
  // A modal dialog asking for the password of the archive's entry FileName, its input masked;
  // with WrongBefore it first says that the last password was wrong. Nothing when cancelled.
  virtual std::optional<QString> AskPassword(const QString& FileName, bool WrongBefore) = 0;
  // A modal question with a button for each choice in the order of TExistingChoice, "Omitir" the
  // default and "Cancelar" what closing it answers; with ForAllOffered, the ForAllCaption check box.
  virtual TExistingAnswer AskExisting(const QString& Text, bool ForAllOffered) = 0;
  // A modal dialog titled Title listing Rows, one label and its value each, with a "Cerrar" button.
  virtual void ShowProperties(const QString& Title, const QList<TPropertyRow>& Rows) = 0;
  // Pops up a menu of Actions at At, in global coordinates, and returns once it is gone, after
  // the action chosen, if any, has been triggered.
  virtual void PopupMenu(const QList<QAction*>& Actions, const QPoint& At) = 0;
  // How long work runs before its progress dialog is shown.
  virtual std::chrono::milliseconds ProgressDelay() const = 0;
};

}  // namespace corvane

Q_DECLARE_OPERATORS_FOR_FLAGS(corvane::TAnswers)
