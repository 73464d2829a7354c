#include "ui/QtProgressDialog.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>

namespace corvane {

namespace {

constexpr int BoxWidth = 420;
constexpr int NameWidth = BoxWidth - 2 * 12;  // within the dialog's margins

// The window the dialog is centred on and lives with: the main window, which outlasts the work,
// rather than whichever dialog happens to be active; the active window when there is no main one.
QWidget* OwnerWindow() {
  for (QWidget* Window : QApplication::topLevelWidgets()) {
    if (Window->isVisible() && qobject_cast<QMainWindow*>(Window) != nullptr) return Window;
  }
  return QApplication::activeWindow();
}

}  // namespace

// Stays up after a cancel, until the work has ended: closing it, by the button, Escape or the
// title bar, only asks the work to stop, and the window must take no input meanwhile.
class TQtProgressDialog::TBox : public QProgressDialog {
public:
  TBox(const QString& Caption, std::function<void()> OnCancel)
      : QProgressDialog(OwnerWindow()),
        FCaption(Caption),
        FOnCancel(std::move(OnCancel)),
        FName(new QLabel(this)),
        FCancel(new QPushButton(QStringLiteral("Cancelar"), this)) {
    setWindowTitle(QApplication::applicationDisplayName());
    setWindowModality(Qt::ApplicationModal);
    setAutoReset(false);
    setAutoClose(false);
    setMinimumDuration(0);
    setRange(0, 100);
    setLabel(FName);
    setCancelButton(FCancel);
    setFixedWidth(BoxWidth);
    disconnect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
    connect(this, &QProgressDialog::canceled, this, [this] { Cancel(); });
    Show(QString());
    setValue(0);
    show();
  }

  void Show(const QString& FileName) {
    FName->setText(FCaption + u'\n' + FName->fontMetrics().elidedText(FileName, Qt::ElideMiddle, NameWidth));
  }

protected:
  void reject() override { Cancel(); }
  void closeEvent(QCloseEvent* Event) override {
    Event->ignore();
    Cancel();
  }

private:
  void Cancel() {
    if (!FCancel->isEnabled()) return;
    FCancel->setEnabled(false);
    FOnCancel();
  }

  QString FCaption;
  std::function<void()> FOnCancel;
  QLabel* FName;
  QPushButton* FCancel;
};

TQtProgressDialog::TQtProgressDialog(const QString& Caption, std::function<void()> OnCancel)
    : FBox(new TBox(Caption, std::move(OnCancel))) {}

TQtProgressDialog::~TQtProgressDialog() { delete FBox.data(); }

void TQtProgressDialog::SetProgress(const QString& FileName, int Percent) {
  if (!FBox) return;
  FBox->Show(FileName);
  FBox->setValue(Percent);
}

}  // namespace corvane
