#include "ui/QtDialogs.hpp"

#include <algorithm>

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "ui/PasswordPrompt.hpp"
#include "ui/QtProgressDialog.hpp"

namespace corvane {

namespace {

QMessageBox::Icon IconOf(TMsgDlgType Kind) {
  switch (Kind) {
    case mtWarning:
      return QMessageBox::Warning;
    case mtError:
      return QMessageBox::Critical;
    case mtInformation:
      break;
  }
  return QMessageBox::Information;
}

QString CaptionOf(TMsgDlgType Kind) {
  switch (Kind) {
    case mtWarning:
      return QStringLiteral("Warning");
    case mtError:
      return QStringLiteral("Error");
    case mtInformation:
      break;
  }
  return QStringLiteral("Information");
}

// No parent: the box is centred on the screen.
void ShowBox(QMessageBox::Icon Icon, const QString& Caption, const QString& Text) {
  QMessageBox Box(Icon, Caption, Text, QMessageBox::Ok);
  Box.exec();
}

}  // namespace

QStringList TQtDialogs::ExecuteOpenDialog(const TOpenDialog& Dialog) {
  QFileDialog Box(QApplication::activeWindow(), Dialog.Title());
  Box.setAcceptMode(QFileDialog::AcceptOpen);
  // A single name may be new: the new action picks its archive's name here.
  Box.setFileMode(Dialog.Options().testFlag(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                                 : QFileDialog::AnyFile);
  if (const auto& Filter = Dialog.Filter()) {
    Box.setNameFilter(Filter->Description + QStringLiteral(" (") + Filter->Pattern +
                      QStringLiteral(")"));
    Box.setOption(QFileDialog::HideNameFilterDetails);
  }
  while (Box.exec() == QDialog::Accepted) {
    const QStringList Chosen = Box.selectedFiles();
    const auto Refused = std::find_if(Chosen.begin(), Chosen.end(), [&](const QString& Path) {
      return !AcceptsPath(Dialog, Path);
    });
    if (Refused == Chosen.end()) {
      return Chosen;
    }
    QMessageBox::warning(&Box, Dialog.Title(),
                         *Refused + QStringLiteral("\nLa ruta de acceso no existe. Compruebe la "
                                                   "ruta e inténtelo de nuevo."));
  }
  return {};
}

QString TQtDialogs::SelectDirectory(const QString& Caption) {
  return QFileDialog::getExistingDirectory(QApplication::activeWindow(), Caption, QString(),
                                           QFileDialog::ShowDirsOnly);
}

void TQtDialogs::MessageDlg(const QString& Text, TMsgDlgType Kind) {
  ShowBox(IconOf(Kind), CaptionOf(Kind), Text);
}

void TQtDialogs::ShowException(const QString& Text) {
  ShowBox(QMessageBox::Critical, QApplication::applicationDisplayName(), Text);
}

void TQtDialogs::ShellOpen(const QUrl& Address) { QDesktopServices::openUrl(Address); }

std::optional<QString> TQtDialogs::AskPassword(const QString& FileName, bool WrongBefore) {
  QInputDialog Dialog(QApplication::activeWindow());
  Dialog.setWindowTitle(QStringLiteral("Contraseña"));
  Dialog.setLabelText(PasswordQuestion(FileName, WrongBefore));
  Dialog.setTextEchoMode(QLineEdit::Password);
  Dialog.setOkButtonText(QStringLiteral("Aceptar"));
  Dialog.setCancelButtonText(QStringLiteral("Cancelar"));
  if (Dialog.exec() != QDialog::Accepted) return std::nullopt;
  QString Password = Dialog.textValue();
  Dialog.setTextValue(QString());  // the dialog's own copy
  return Password;
}

std::unique_ptr<TProgressDialog> TQtDialogs::ShowProgress(const QString& Caption,
                                                          std::function<void()> OnCancel) {
  return std::make_unique<TQtProgressDialog>(Caption, std::move(OnCancel));
}

std::chrono::milliseconds TQtDialogs::ProgressDelay() const { return std::chrono::milliseconds(500); }

}  // namespace corvane
