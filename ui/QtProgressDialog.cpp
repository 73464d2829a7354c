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

// The window the dialog is centred on: the active one, or the main window while none is active,
// as after a file dialog closes where no window manager hands the focus back.
QWidget* OwnerWindow() {
  if (QWidget* Active = QApplication::activeWindow()) return Active;
  for (QWidget* Window : QApplication::topLevelWidgets()) {
    if (Window->isVisible() && qobject_cast<QMainWindow*>(Window) != nullptr) return Window;
  }
  return nullptr;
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
    : FBox(std::make_unique<TBox>(Caption, std::move(OnCancel))) {}

TQtProgressDialog::~TQtProgressDialog() = default;

void TQtProgressDialog::SetProgress(const QString& FileName, int Percent) {
  FBox->Show(FileName);
  FBox->setValue(Percent);
}

}  // namespace corvane
