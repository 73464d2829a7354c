#include "ui/ProgressRun.hpp"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QDropEvent>
#include <QObject>
#include <QThread>
#include <QTimer>

namespace corvane {

namespace {

// Takes the worker's reports and hands the latest to the dialog on the GUI thread; a report
// that comes while one is on its way only updates it, so the worker never waits for the GUI.
// The dialog and the work's questions take turns: the dialog is closed while a question is up.
class TProgressRelay final : public TWorkProgress {
public:
  TProgressRelay(TDialogs& Dialogs, const QString& Caption) : FDialogs(Dialogs), FCaption(Caption) {
    FDelay.setSingleShot(true);
    QObject::connect(&FDelay, &QTimer::timeout, &FReceiver, [this] { ShowDialog(); });
  }

  bool Report(const TZipProgress& Progress) override {
    {
      const std::lock_guard Guard(FLock);
      FFileName.assign(Progress.FileName);
      FDone = Progress.Done;
      FTotal = Progress.Total;
    }
    if (!FPosted.exchange(true)) Post([this] { Deliver(); });
    return !FCancelled;
  }

  void Ask(const std::function<void()>& Question) override {
    const std::lock_guard OneAtATime(FAsking);
    if (QThread::currentThread() == FReceiver.thread()) {
      PutQuestion(Question);
    } else {
      QMetaObject::invokeMethod(
          &FReceiver, [&] { PutQuestion(Question); }, Qt::BlockingQueuedConnection);
    }
  }

  // The dialog now, or once the work has lasted the delay.
  void Start() {
    if (FDialogs.ProgressDelay().count() <= 0) {
      ShowDialog();
    } else {
      FDelay.start(FDialogs.ProgressDelay());
    }
  }

  // From the worker, as its last step: the GUI thread wakes to see it.
  void Finish() {
    FFinished = true;
    Post([] {});
  }
  bool Finished() const { return FFinished; }
  bool Shown() const { return FDialog != nullptr; }

  void Deliver() {
    FPosted = false;
    if (!FDialog) return;
    QString FileName;
    int Percent = 0;
    {
      const std::lock_guard Guard(FLock);
      FileName = QString::fromStdU16String(FFileName);
      Percent = TZipProgress{FFileName, FDone, FTotal}.Percent();
    }
    FDialog->SetProgress(FileName, Percent);
  }

private:
  void ShowDialog() {
    FDialog = FDialogs.ShowProgress(FCaption, [this] { FCancelled = true; });
    Deliver();
  }

  // On the GUI thread, while the worker waits: of two modal windows at once, the one underneath
  // takes no input.
  void PutQuestion(const std::function<void()>& Question) {
    const bool WasShown = Shown();
    FDelay.stop();
    FDialog.reset();
    if (FCancelled) return;
    Question();
    if (FCancelled) return;
    if (WasShown) {
      ShowDialog();
    } else {
      Start();
    }
  }

  // Posted to an object of the relay's own, so that a call still queued when the relay goes is
  // dropped with it.
  template <class Call>
  void Post(Call&& Run) {
    QMetaObject::invokeMethod(&FReceiver, std::forward<Call>(Run), Qt::QueuedConnection);
  }

  TDialogs& FDialogs;
  const QString FCaption;
  QObject FReceiver;
  QTimer FDelay;
  std::unique_ptr<TProgressDialog> FDialog;
  std::mutex FAsking;
  std::mutex FLock;  // guards the three below
  std::u16string FFileName;
  int64_t FDone = 0;
  int64_t FTotal = 0;
  std::atomic<bool> FPosted = false;
  std::atomic<bool> FCancelled = false;
  std::atomic<bool> FFinished = false;
};

// A drag is input too, and one dropped while the work runs would start more work on the archive
// the work holds: every drag over the program is refused until the work is done.
class TDropRefusal final : public QObject {
public:
  TDropRefusal() { QCoreApplication::instance()->installEventFilter(this); }
  ~TDropRefusal() override { QCoreApplication::instance()->removeEventFilter(this); }
  TDropRefusal(const TDropRefusal&) = delete;
  TDropRefusal& operator=(const TDropRefusal&) = delete;

protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: static_cast<QDropEvent*>(Event)->ignore(); return true;
      default: return false;
    }
  }
};

}  // namespace

void RunWithProgress(TDialogs& Dialogs, const QString& Caption, const TProgressWork& Work) {
  const TDropRefusal Refusal;
  TProgressRelay Relay(Dialogs, Caption);
  Relay.Start();
  std::exception_ptr Failure;
  {
    const std::jthread Worker([&] {
      try {
        Work(Relay);
      } catch (...) {
        Failure = std::current_exception();
      }
      Relay.Finish();
    });
    // Input waits until the dialog takes it, modal, so that no other action starts meanwhile.
    while (!Relay.Finished()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                      (Relay.Shown() ? QEventLoop::AllEvents
                                                     : QEventLoop::ExcludeUserInputEvents));
    }
  }
  Relay.Deliver();
  if (Failure) std::rethrow_exception(Failure);
}

}  // namespace corvane
