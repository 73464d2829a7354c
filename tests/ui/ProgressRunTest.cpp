/*
 * Checks RunWithProgress, which runs a piece of work off the GUI thread while that thread goes on
 * handling events and shows a progress dialog once a delay has passed. The work speaks to the user
 * through TWorkProgress: Report passes on how far it is and answers whether to continue, and Ask
 * puts a question while the progress dialog is away. Most tests use scripted dialogs, which record
 * what was shown; the last ones use Qt's real dialogs. Tests capture their locals by reference and
 * read them after the run, which relies on the call returning only when the work has ended.
 */
#include "ui/ProgressRun.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include <QApplication>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMainWindow>
#include <QProgressDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include "archive/ZipFile.hpp"
#include "tests/ui/QtPrinters.hpp"
#include "tests/ui/ScriptedDialogs.hpp"
#include "ui/QtDialogs.hpp"

namespace corvane {
namespace {

const QString Caption = QStringLiteral("Añadiendo ficheros...");

class ProgressRun : public ::testing::Test {
protected:
  void Run(const TProgressWork& Work) { RunWithProgress(Dialogs, Caption, Work); }

  TScriptedDialogs Dialogs;
};

TEST_F(ProgressRun, WorksOffTheGuiThread) {
  // A default id belongs to no thread, so the first check below shows that the work ran at all,
  // and the second that it ran on another thread.
  std::thread::id Worker;
  Run([&](TWorkProgress&) { Worker = std::this_thread::get_id(); });
  EXPECT_NE(Worker, std::thread::id());
  EXPECT_NE(Worker, std::this_thread::get_id());
}

TEST_F(ProgressRun, KeepsHandlingEventsWhileTheWorkRuns) {
  std::promise<void> Handled;
  Run([&](TWorkProgress&) {
    // The application object lives on the GUI thread, so the callback runs there although the
    // worker starts it. The worker then waits for it, which can succeed only if the GUI thread
    // handles events instead of just waiting for the work to end.
    QTimer::singleShot(0, QCoreApplication::instance(), [&] { Handled.set_value(); });
    // Bounded only so that a fault ends the test instead of hanging it.
    EXPECT_EQ(Handled.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
  });
}

TEST_F(ProgressRun, RaisesWhatTheWorkRaisedOnTheGuiThread) {
  // Caught by hand, because EXPECT_THROW would check the type but not the message.
  try {
    Run([](TWorkProgress&) { throw EZipException("Error reading zip file"); });
    FAIL() << "nothing raised";
  } catch (const EZipException& Error) {
    EXPECT_EQ(Error.Message(), "Error reading zip file");
  }
  // A second, unrelated type shows that the exception arrives as what it was and is not turned
  // into an EZipException.
  EXPECT_THROW(Run([](TWorkProgress&) { throw std::bad_alloc(); }), std::bad_alloc);
}

TEST_F(ProgressRun, ShortWorkShowsNoDialog) {
  Dialogs.ProgressAfter = std::chrono::minutes(10);
  bool GoOn = false;
  // The report holds a name, the amount done and the total. Without a dialog there is nothing to
  // cancel, so the answer is to go on.
  Run([&](TWorkProgress& Progress) { GoOn = Progress.Report({u"a.txt", 5, 10}); });
  EXPECT_TRUE(GoOn);
  EXPECT_EQ(Dialogs.Shown, QStringList());
  EXPECT_EQ(Dialogs.ProgressShown, QStringList());
}

TEST_F(ProgressRun, DialogShowsTheLatestReportAsAPercentage) {
  Dialogs.ProgressAfter = std::chrono::milliseconds(0);
  Run([](TWorkProgress& Progress) {
    Progress.Report({u"a.txt", 0, 300});
    Progress.Report({u"b.txt", 100, 300});
    Progress.Report({u"b.txt", 200, 300});
  });
  EXPECT_EQ(Dialogs.Shown, QStringList{"progress: " + Caption});
  ASSERT_FALSE(Dialogs.ProgressShown.isEmpty());
  // 200 of 300 is 66.67 percent, shown as 66: the fraction is cut off, not rounded. Earlier
  // reports may be overtaken before the dialog shows them, so only the last one is certain.
  EXPECT_EQ(Dialogs.ProgressShown.back(), "b.txt 66%");
}

TEST_F(ProgressRun, NothingToDoReadsAsNoProgress) {
  Dialogs.ProgressAfter = std::chrono::milliseconds(0);
  // A total of zero must not lead to a division by zero; it reads as 0%.
  Run([](TWorkProgress& Progress) { Progress.Report({u"empty.txt", 0, 0}); });
  EXPECT_EQ(Dialogs.ProgressShown.back(), "empty.txt 0%");
}

TEST_F(ProgressRun, CancelAnswersEveryLaterReport) {
  Dialogs.ProgressAfter = std::chrono::milliseconds(0);
  Dialogs.CancelProgress = true;
  std::vector<bool> Answers;
  Run([&](TWorkProgress& Progress) {
    Answers.push_back(Progress.Report({u"a.txt", 0, 10}));
    Answers.push_back(Progress.Report({u"a.txt", 10, 10}));
  });
  // Even the first report is refused, so the dialog that is due at once must be up and cancelled
  // before that report is answered. The work is not interrupted: it still makes its second report,
  // and has to stop by itself when told to.
  EXPECT_EQ(Answers, (std::vector<bool>{false, false}));
}

// The question the work asks, through the seam's password dialog.
void AskPassword(TDialogs& Dialogs, TWorkProgress& Progress, std::optional<QString>& Answer) {
  // Answer is written only if the question is really put, so it stays empty when Ask declines to
  // run it.
  Progress.Ask([&] { Answer = Dialogs.AskPassword(QStringLiteral("a.txt"), false); });
}

TEST_F(ProgressRun, AQuestionComesFirstAndHoldsTheDialogBack) {
  // The progress dialog would fall due after 20 ms, while the question is still open for 300 ms.
  // It must not appear then, nor afterwards, as the work ends right after the answer.
  Dialogs.ProgressAfter = std::chrono::milliseconds(20);
  Dialogs.PasswordThinking = std::chrono::milliseconds(300);
  Dialogs.PasswordAnswers = {QStringLiteral("sésamo")};
  std::optional<QString> Answer;
  Run([&](TWorkProgress& Progress) { AskPassword(Dialogs, Progress, Answer); });
  EXPECT_EQ(Answer, QStringLiteral("sésamo"));
  EXPECT_EQ(Dialogs.Shown, QStringList{"password: a.txt"});
  EXPECT_FALSE(Dialogs.PasswordUnderProgress);
}

TEST_F(ProgressRun, TheDialogClosesForAQuestionAndComesBackAfterIt) {
  Dialogs.ProgressAfter = std::chrono::milliseconds(0);
  Dialogs.PasswordThinking = std::chrono::milliseconds(50);
  // No answer is scripted, so the question is cancelled. That does not cancel the run: the report
  // after it still reaches the reopened dialog.
  std::optional<QString> Answer;
  Run([&](TWorkProgress& Progress) {
    Progress.Report({u"a.txt", 0, 10});
    AskPassword(Dialogs, Progress, Answer);
    Progress.Report({u"a.txt", 10, 10});
  });
  EXPECT_EQ(Answer, std::nullopt);
  EXPECT_EQ(Dialogs.Shown, (QStringList{"progress: " + Caption, "password: a.txt", "progress: " + Caption}));
  EXPECT_FALSE(Dialogs.PasswordUnderProgress);
  EXPECT_EQ(Dialogs.ProgressShown.back(), "a.txt 100%");
  EXPECT_EQ(Dialogs.ProgressOpen, 0) << "the dialog outlived its run";
}

TEST_F(ProgressRun, NothingIsAskedAfterACancel) {
  Dialogs.ProgressAfter = std::chrono::milliseconds(0);
  Dialogs.CancelProgress = true;
  // An answer is ready, so an empty result below means that the question was never put, not that
  // it was cancelled.
  Dialogs.PasswordAnswers = {QStringLiteral("sésamo")};
  std::optional<QString> Answer;
  Run([&](TWorkProgress& Progress) { AskPassword(Dialogs, Progress, Answer); });
  EXPECT_EQ(Answer, std::nullopt);
  EXPECT_EQ(Dialogs.Shown, QStringList{"progress: " + Caption});
}

// Qt's own dialogs, the progress dialog due at once: the password dialog is the one modal window
// while it is up, and it is answered after the progress dialog's delay has long passed.
class QtDialogsAtOnce : public TQtDialogs {
public:
  std::chrono::milliseconds ProgressDelay() const override { return std::chrono::milliseconds(0); }
};

int VisibleProgressDialogs() {
  int Count = 0;
  for (QWidget* Window : QApplication::topLevelWidgets()) {
    // Hidden dialogs are left out, since only a visible one could stand in the way of the
    // question. The condition adds 1 or 0.
    Count += qobject_cast<QProgressDialog*>(Window) != nullptr && Window->isVisible();
  }
  return Count;
}

TEST(ProgressRunOnQt, ThePasswordDialogIsTheOneModalWindowWhileItIsUp) {
  QMainWindow Main;
  Main.show();
  QtDialogsAtOnce Dialogs;
  bool Asked = false;
  // No count can be -1, so the value remaining would show that the counting code never ran.
  int ProgressUnderQuestion = -1;
  const auto Answer = [&] {
    auto* Question = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Question, nullptr);
    Asked = true;
    ProgressUnderQuestion = VisibleProgressDialogs();
    Question->setTextValue(QStringLiteral("sésamo"));
    Question->accept();
  };
  std::optional<QString> Password;
  int ProgressBefore = -1;
  RunWithProgress(Dialogs, Caption, [&](TWorkProgress& Progress) {
    // Widgets may be looked at only on the GUI thread, so the worker has the count made there and
    // waits for it. Blocking like this would deadlock if the work ran on the GUI thread itself.
    QMetaObject::invokeMethod(
        &Main, [&] { ProgressBefore = VisibleProgressDialogs(); }, Qt::BlockingQueuedConnection);
    Progress.Ask([&] {
      // The timer is started before AskPassword, which blocks until the dialog closes, and fires
      // inside the dialog's event loop. The 300 ms give a progress dialog due at once ample time
      // to appear wrongly.
      QTimer::singleShot(300, Answer);
      Password = Dialogs.AskPassword(QStringLiteral("a.txt"), false);
    });
  });
  EXPECT_EQ(ProgressBefore, 1);
  EXPECT_TRUE(Asked);
  EXPECT_EQ(ProgressUnderQuestion, 0);
  EXPECT_EQ(Password, QStringLiteral("sésamo"));
  EXPECT_EQ(VisibleProgressDialogs(), 0) << "the dialog outlived its run";
}

// The dialog stands over the main window even when another one is active: a dialog that made
// the active window its parent would be deleted with it.
TEST(ProgressRunOnQt, TheDialogBelongsToTheMainWindow) {
  QMainWindow Main;
  Main.show();
  // Other is a child of Main but is deleted first, by the reset below, and a destroyed child
  // leaves its parent's list, so it is not deleted twice.
  auto Other = std::make_unique<QDialog>(&Main);
  Other->show();
  QApplication::setActiveWindow(Other.get());
  TQtDialogs Dialogs;
  const std::unique_ptr<TProgressDialog> Progress = Dialogs.ShowProgress(Caption, [] {});
  Other.reset();
  // An assertion that ends the test, because the SetProgress call below would touch a deleted
  // dialog if it had gone with Other.
  ASSERT_EQ(VisibleProgressDialogs(), 1);
  EXPECT_NE(Main.findChild<QProgressDialog*>(), nullptr);
  Progress->SetProgress(QStringLiteral("a.txt"), 50);
}

}  // namespace
}  // namespace corvane
