#include "ui/ProgressRun.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "archive/ZipFile.hpp"
#include "tests/ui/QtPrinters.hpp"
#include "tests/ui/ScriptedDialogs.hpp"

namespace corvane {
namespace {

const QString Caption = QStringLiteral("Añadiendo ficheros...");

class ProgressRun : public ::testing::Test {
protected:
  void Run(const TProgressWork& Work) { RunWithProgress(Dialogs, Caption, Work); }

  TScriptedDialogs Dialogs;
};

TEST_F(ProgressRun, WorksOffTheGuiThread) {
  std::thread::id Worker;
  Run([&](TWorkProgress&) { Worker = std::this_thread::get_id(); });
  EXPECT_NE(Worker, std::thread::id());
  EXPECT_NE(Worker, std::this_thread::get_id());
}

TEST_F(ProgressRun, KeepsHandlingEventsWhileTheWorkRuns) {
  std::promise<void> Handled;
  Run([&](TWorkProgress&) {
    QTimer::singleShot(0, QCoreApplication::instance(), [&] { Handled.set_value(); });
    // Bounded only so that a fault ends the test instead of hanging it.
    EXPECT_EQ(Handled.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
  });
}

TEST_F(ProgressRun, RaisesWhatTheWorkRaisedOnTheGuiThread) {
  try {
    Run([](TWorkProgress&) { throw EZipException("Error reading zip file"); });
    FAIL() << "nothing raised";
  } catch (const EZipException& Error) {
    EXPECT_EQ(Error.Message(), "Error reading zip file");
  }
  EXPECT_THROW(Run([](TWorkProgress&) { throw std::bad_alloc(); }), std::bad_alloc);
}

TEST_F(ProgressRun, ShortWorkShowsNoDialog) {
  Dialogs.ProgressAfter = std::chrono::minutes(10);
  bool GoOn = false;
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
  EXPECT_EQ(Dialogs.ProgressShown.back(), "b.txt 66%");
}

TEST_F(ProgressRun, NothingToDoReadsAsNoProgress) {
  Dialogs.ProgressAfter = std::chrono::milliseconds(0);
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
  EXPECT_EQ(Answers, (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace corvane
