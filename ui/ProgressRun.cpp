#include "ui/ProgressRun.hpp"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

namespace corvane {

namespace {

// Takes the worker's reports and hands the latest to the dialog on the GUI thread; a report
// that comes while one is on its way only updates it, so the worker never waits for the GUI.
class TProgressRelay final : public TWorkProgress {
public:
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

  // From the worker, as its last step: the GUI thread wakes to see it.
  void Finish() {
    FFinished = true;
    Post([] {});
  }
  bool Finished() const { return FFinished; }

  void Show(std::unique_ptr<TProgressDialog> Dialog) {
    FDialog = std::move(Dialog);
    Deliver();
  }
  bool Shown() const { return FDialog != nullptr; }
  void Cancel() { FCancelled = true; }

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
  // Posted to an object of the relay's own, so that a call still queued when the relay goes is
  // dropped with it.
  template <class Call>
  void Post(Call&& Run) {
    QMetaObject::invokeMethod(&FReceiver, std::forward<Call>(Run), Qt::QueuedConnection);
  }

  QObject FReceiver;
  std::unique_ptr<TProgressDialog> FDialog;
  std::mutex FLock;
  std::u16string FFileName;
  int64_t FDone = 0;
  int64_t FTotal = 0;
  std::atomic<bool> FPosted = false;
  std::atomic<bool> FCancelled = false;
  std::atomic<bool> FFinished = false;
};

}  // namespace

void RunWithProgress(TDialogs& Dialogs, const QString& Caption, const TProgressWork& Work) {
  TProgressRelay Relay;
  const auto ShowDialog = [&] { Relay.Show(Dialogs.ShowProgress(Caption, [&Relay] { Relay.Cancel(); })); };
  QTimer Delay;
  Delay.setSingleShot(true);
  QObject::connect(&Delay, &QTimer::timeout, ShowDialog);
  if (Dialogs.ProgressDelay().count() <= 0) {
    ShowDialog();
  } else {
    Delay.start(Dialogs.ProgressDelay());
  }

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
