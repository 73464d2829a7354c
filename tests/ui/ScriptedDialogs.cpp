/*
 * Stands in for the user when tests drive the window: a dialog call logs what would be shown in
 * Shown and takes its reply from the front of the matching deque. A test fills the deques before
 * it starts an action and reads the log afterwards. File answers also pass through AcceptsPath, so
 * one open or save call may use up several. Progress dialogs hold references to ProgressShown and
 * ProgressOpen, so the scripted object must outlive them.
 */
#include "tests/ui/ScriptedDialogs.hpp"

#include <algorithm>

#include <QEventLoop>
#include <QTimer>

namespace corvane {

namespace {

// An exhausted script yields a value-initialised Answer, such as an empty list or string, which
// callers take as a cancel. The front element is moved out before pop_front destroys it.
template <class Answer>
Answer Next(std::deque<Answer>& Answers) {
  if (Answers.empty()) {
    return {};
  }
  Answer Front = std::move(Answers.front());
  Answers.pop_front();
  return Front;
}

class TScriptedProgress : public TProgressDialog {
public:
  // Counting up here and down in the destructor makes ProgressOpen the number of dialogs alive,
  // which AskPassword reads.
  TScriptedProgress(QStringList& Shown, int& Open) : FShown(Shown), FOpen(Open) { ++FOpen; }
  ~TScriptedProgress() override { --FOpen; }

  void SetProgress(const QString& FileName, int Percent) override {
    FShown << FileName + u' ' + QString::number(Percent) + u'%';
  }

private:
  QStringList& FShown;
  int& FOpen;
};

QString KindName(TMsgDlgType Kind) {
  switch (Kind) {
    case mtWarning: return QStringLiteral("warning");
    case mtError: return QStringLiteral("error");
    case mtInformation: break;
  }
  return QStringLiteral("information");
}

}  // namespace

QStringList TScriptedDialogs::ExecuteOpenDialog(const TOpenDialog& Dialog) {
  Shown << QStringLiteral("dialog: ") + Dialog.Title();
  return Accepted(Dialog);
}

QString TScriptedDialogs::ExecuteSaveDialog(const TOpenDialog& Dialog) {
  Shown << QStringLiteral("save: ") + Dialog.Title();
  // front() is invalid on an empty list, so a cancel is turned into an empty string first.
  const QStringList Chosen = Accepted(Dialog);
  return Chosen.isEmpty() ? QString() : Chosen.front();
}

// Like the real dialog, a refused path keeps the dialog open for the next answer.
QStringList TScriptedDialogs::Accepted(const TOpenDialog& Dialog) {
  // Each refused pass uses up one answer, so the loop must end: once the deque is empty, Next
  // gives an empty list, in which nothing can be refused. With answers {bad.txt} and {good.zip},
  // and only the first refused, it logs "refused: bad.txt" and returns {good.zip}. One refused
  // path discards the whole answer, and only the first such path is logged.
  for (;;) {
    const QStringList Chosen = Next(FileAnswers);
    const auto Refused = std::find_if(Chosen.begin(), Chosen.end(), [&](const QString& Path) {
      return !AcceptsPath(Dialog, Path);
    });
    if (Refused == Chosen.end()) {
      return Chosen;
    }
    Shown << QStringLiteral("refused: ") + *Refused;
  }
}

QString TScriptedDialogs::SelectDirectory(const QString& Caption, const QString& Directory) {
  Shown << QStringLiteral("folder: ") + Caption;
  FolderStarts << Directory;
  return Next(FolderAnswers);
}

TAnswer TScriptedDialogs::Question(const QString& Text, TAnswers Offered) {
  QStringList Captions;
  for (const TAnswer Answer : AnswerList(Offered)) {
    Captions << AnswerCaption(Answer);
  }
  Shown << QStringLiteral("question: ") + Text + QStringLiteral(" [") + Captions.join(u'|') + u']';
  // Next is not used on an empty deque because its value-initialised TAnswer would pay no regard
  // to which buttons were offered.
  return Answers.empty() ? EscapeAnswer(Offered) : Next(Answers);
}

TExistingAnswer TScriptedDialogs::AskExisting(const QString& Text, bool ForAllOffered) {
  QStringList Captions;
  for (const TExistingChoice Choice : {ecReplace, ecKeepBoth, ecSkip, ecCancel}) {
    Captions << ExistingCaption(Choice);
  }
  Shown << QStringLiteral("existing: ") + Text + QStringLiteral(" [") + Captions.join(u'|') + u']' +
               (ForAllOffered ? QStringLiteral(" + ") + ForAllCaption : QString());
  return Next(ExistingAnswers);
}

void TScriptedDialogs::ShowProperties(const QString& Title, const QList<TPropertyRow>& Rows) {
  Shown << QStringLiteral("properties: ") + Title;
  PropertiesShown = Rows;
}

void TScriptedDialogs::PopupMenu(const QList<QAction*>& Actions, const QPoint&) {
  QStringList Items;
  for (const QAction* Action : Actions) {
    // text() returns a copy, so removing "&" leaves the action's own caption alone.
    const QString Caption = Action->text().remove(u'&');
    Items << (Action->isSeparator() ? QStringLiteral("-")
              : Action->isEnabled() ? Caption
                                    : u'[' + Caption + u']');
  }
  Shown << QStringLiteral("menu: ") + Items.join(u'|');
  // The answer is used up even when no item matches it.
  const QString Chosen = Next(MenuAnswers);
  for (QAction* Action : Actions) {
    // The check for an empty choice keeps it from matching an item without text. A disabled item
    // is never triggered, even if its caption matches.
    if (!Chosen.isEmpty() && Action->isEnabled() && Action->text().remove(u'&') == Chosen) {
      Action->trigger();
      return;
    }
  }
}

void TScriptedDialogs::MessageDlg(const QString& Text, TMsgDlgType Kind) {
  Shown << KindName(Kind) + QStringLiteral(": ") + Text;
}

std::optional<QString> TScriptedDialogs::AskPassword(const QString& FileName, bool WrongBefore) {
  Shown << (WrongBefore ? QStringLiteral("password again: ") : QStringLiteral("password: ")) + FileName;
  // Sampled before and after the wait, since a progress dialog may open while events run. The |=
  // keeps an earlier true across later passwords.
  PasswordUnderProgress |= ProgressOpen > 0;
  if (PasswordThinking.count() > 0) {
    QEventLoop Thinking;
    // The timer ends the local loop; until then the program's own timers and posted events run.
    // With a zero PasswordThinking the loop is skipped and no events are handled here.
    QTimer::singleShot(PasswordThinking, &Thinking, &QEventLoop::quit);
    Thinking.exec();
    PasswordUnderProgress |= ProgressOpen > 0;
  }
  if (PasswordAnswers.empty()) return std::nullopt;
  // A nullopt in the deque is a cancel, while an empty string is a real answer. Both facts are
  // read out before pop_front destroys the element.
  const bool Cancelled = !PasswordAnswers.front().has_value();
  const QString Answer = PasswordAnswers.front().value_or(QString());
  PasswordAnswers.pop_front();
  if (Cancelled) return std::nullopt;
  return Answer;
}

void TScriptedDialogs::ShowException(const QString& Text) { Shown << QStringLiteral("report: ") + Text; }

bool TScriptedDialogs::ShellOpen(const QUrl& Address) {
  Shown << QStringLiteral("open: ") + Address.toString();
  return ShellOpens;
}

bool TScriptedDialogs::DragFiles(QWidget&, const QList<QUrl>& Files) {
  QStringList Paths;
  for (const QUrl& File : Files) {
    Paths << File.toLocalFile();
  }
  Shown << QStringLiteral("drag: ") + Paths.join(u'|');
  return DragTaken;
}

void TScriptedDialogs::About(const QString& Title, const QString& Text) {
  Shown << QStringLiteral("about: ") + Title + QStringLiteral(": ") + Text;
}

std::unique_ptr<TProgressDialog> TScriptedDialogs::ShowProgress(const QString& Caption,
                                                                std::function<void()> OnCancel) {
  Shown << QStringLiteral("progress: ") + Caption;
  // The cancel arrives before the caller has received the dialog, and before ProgressOpen counts
  // it, so OnCancel must not rely on either.
  if (CancelProgress) OnCancel();
  return std::make_unique<TScriptedProgress>(ProgressShown, ProgressOpen);
}

}  // namespace corvane
