/*
 * Shows the program's questions, messages and choices as Qt windows. Most calls run a modal event
 * loop and return once the user has answered, so other events are handled while the caller waits;
 * ShowProgress instead returns at once with an object that holds its dialog. Open and save set up
 * their own file box and share Chosen for the folder, the filter and the checking of paths. A
 * cancelled dialog comes back as an empty value or as the cancelling answer. The dialogs need the
 * GUI thread, as Qt widgets do.
 */
#include "ui/QtDialogs.hpp"

#include <algorithm>
#include <map>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QDesktopServices>
#include <QDrag>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

#include "ui/PasswordPrompt.hpp"
#include "ui/QtProgressDialog.hpp"

namespace corvane {

namespace {

// Kinds without a case of their own fall back to information, here and in CaptionOf; the two must
// agree so that icon and title match.
QMessageBox::Icon IconOf(TMsgDlgType Kind) {
  switch (Kind) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: break;
  }
  return QMessageBox::Information;
}

QString CaptionOf(TMsgDlgType Kind) {
  switch (Kind) {
    case mtWarning: return QStringLiteral("Advertencia");
    case mtError: return QStringLiteral("Error");
    case mtInformation: break;
  }
  return QStringLiteral("Información");
}

// The dialog's paths once they are all accepted; empty when the user cancels.
QStringList Chosen(QFileDialog& Box, const TOpenDialog& Dialog) {
  if (!Dialog.InitialDir().isEmpty()) {
    Box.setDirectory(Dialog.InitialDir());
  }
  if (const auto& Filter = Dialog.Filter()) {
    // Qt takes the patterns from the parentheses: a description Archivos and a pattern *.zip
    // become Archivos (*.zip). The option then hides the pattern from the user.
    Box.setNameFilter(Filter->Description + QStringLiteral(" (") + Filter->Pattern + QStringLiteral(")"));
    Box.setOption(QFileDialog::HideNameFilterDetails);
  }
  // A single refused path sends the whole selection back: the warning names the first one, and the
  // same box opens again. Only a selection with every path accepted leaves the loop with paths.
  while (Box.exec() == QDialog::Accepted) {
    const QStringList Paths = Box.selectedFiles();
    const auto Refused = std::find_if(Paths.begin(), Paths.end(), [&](const QString& Path) {
      return !AcceptsPath(Dialog, Path);
    });
    if (Refused == Paths.end()) {
      return Paths;
    }
    QMessageBox::warning(&Box, Dialog.Title(),
                         *Refused + QStringLiteral("\nLa ruta de acceso no existe. Compruebe la "
                                                   "ruta e inténtelo de nuevo."));
  }
  return {};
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
  Box.setFileMode(Dialog.Options().testFlag(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                                : QFileDialog::ExistingFile);
  return Chosen(Box, Dialog);
}

QString TQtDialogs::ExecuteSaveDialog(const TOpenDialog& Dialog) {
  QFileDialog Box(QApplication::activeWindow(), Dialog.Title());
  Box.setAcceptMode(QFileDialog::AcceptSave);
  Box.setFileMode(QFileDialog::AnyFile);
  // The window asks about the name it makes of the chosen one, ".zip" and all.
  Box.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList Paths = Chosen(Box, Dialog);
  return Paths.isEmpty() ? QString() : Paths.front();
}

QString TQtDialogs::SelectDirectory(const QString& Caption, const QString& Directory) {
  return QFileDialog::getExistingDirectory(QApplication::activeWindow(), Caption, Directory,
                                           QFileDialog::ShowDirsOnly);
}

void TQtDialogs::MessageDlg(const QString& Text, TMsgDlgType Kind) {
  ShowBox(IconOf(Kind), CaptionOf(Kind), Text);
}

TAnswer TQtDialogs::Question(const QString& Text, TAnswers Answers) {
  QMessageBox Box(QMessageBox::Question, QStringLiteral("Confirmar"), Text, QMessageBox::NoButton,
                  QApplication::activeWindow());
  std::map<const QAbstractButton*, TAnswer> Buttons;
  for (const TAnswer Answer : AnswerList(Answers)) {
    // Every button takes the same role, so that they stand in the order given.
    QPushButton* Button = Box.addButton(AnswerCaption(Answer), QMessageBox::ActionRole);
    Buttons.emplace(Button, Answer);
    // Among several buttons of the action role Qt finds no escape button by itself, and without
    // one Escape would do nothing.
    if (Answer == EscapeAnswer(Answers)) Box.setEscapeButton(Button);
    // Return keeps what is there.
    if (Answer == anNo) Box.setDefaultButton(Button);
  }
  Box.exec();
  const auto Pressed = Buttons.find(Box.clickedButton());
  // A box closed without one of these buttons counts as the escape answer.
  return Pressed != Buttons.end() ? Pressed->second : EscapeAnswer(Answers);
}

TExistingAnswer TQtDialogs::AskExisting(const QString& Text, bool ForAllOffered) {
  QMessageBox Box(QMessageBox::Question, QStringLiteral("Confirmar"), Text, QMessageBox::NoButton,
                  QApplication::activeWindow());
  std::map<const QAbstractButton*, TExistingChoice> Buttons;
  for (const TExistingChoice Choice : {ecReplace, ecKeepBoth, ecSkip, ecCancel}) {
    QPushButton* Button = Box.addButton(ExistingCaption(Choice), QMessageBox::ActionRole);
    Buttons.emplace(Button, Choice);
    if (Choice == ecCancel) Box.setEscapeButton(Button);
    // Return keeps the archive as it is.
    if (Choice == ecSkip) Box.setDefaultButton(Button);
  }
  if (ForAllOffered) Box.setCheckBox(new QCheckBox(ForAllCaption, &Box));
  Box.exec();
  const auto Pressed = Buttons.find(Box.clickedButton());
  // Cancelling returns a default TExistingAnswer and drops the state of the check box; the type's
  // defaults therefore have to mean cancel.
  if (Pressed == Buttons.end() || Pressed->second == ecCancel) return {};
  // The check box exists only if ForAllOffered was set, hence the null test.
  return {Pressed->second, Box.checkBox() != nullptr && Box.checkBox()->isChecked()};
}

// The values can be selected and copied: a CRC-32 or a link's target is often wanted elsewhere.
void TQtDialogs::ShowProperties(const QString& Title, const QList<TPropertyRow>& Rows) {
  QDialog Dialog(QApplication::activeWindow());
  Dialog.setWindowTitle(Title);
  // Wide enough that a path, a time or a size with its bytes keeps to one line.
  Dialog.setMinimumWidth(Dialog.fontMetrics().averageCharWidth() * 72);
  auto* Form = new QFormLayout(&Dialog);
  for (const TPropertyRow& Row : Rows) {
    auto* Value = new QLabel(Row.Value, &Dialog);
    // Names and comments come from the archive; left to detect the format, the label would render
    // text that looks like HTML instead of showing it as it is.
    Value->setTextFormat(Qt::PlainText);
    Value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Value->setWordWrap(true);
    Form->addRow(Row.Label + u':', Value);
  }
  auto* Buttons = new QDialogButtonBox(&Dialog);
  QObject::connect(Buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole),
                   &QPushButton::clicked, &Dialog, &QDialog::reject);
  Form->addRow(Buttons);
  Dialog.exec();
}

void TQtDialogs::PopupMenu(const QList<QAction*>& Actions, const QPoint& At) {
  // The menu does not own the actions, so they survive it; a chosen one fires its own triggered
  // signal. At is in screen coordinates.
  QMenu Menu;
  Menu.addActions(Actions);
  Menu.exec(At);
}

void TQtDialogs::ShowException(const QString& Text) {
  ShowBox(QMessageBox::Critical, QApplication::applicationDisplayName(), Text);
}

bool TQtDialogs::ShellOpen(const QUrl& Address) { return QDesktopServices::openUrl(Address); }

// Only as a copy: a target told that the files were moved might delete them, and they are the
// window's to remove.
bool TQtDialogs::DragFiles(QWidget& Source, const QList<QUrl>& Files) {
  // Qt deletes the drag object after exec, and the drag owns its data, so neither is deleted here.
  auto* Drag = new QDrag(&Source);
  auto* Data = new QMimeData;
  Data->setUrls(Files);
  Drag->setMimeData(Data);
  // Blocks until the drag ends; a drop that no target takes yields IgnoreAction, hence false.
  return Drag->exec(Qt::CopyAction, Qt::CopyAction) == Qt::CopyAction;
}

void TQtDialogs::About(const QString& Title, const QString& Text) {
  QMessageBox::about(QApplication::activeWindow(), Title, Text);
}

std::optional<QString> TQtDialogs::AskPassword(const QString& FileName, bool WrongBefore) {
  QInputDialog Dialog(QApplication::activeWindow());
  Dialog.setWindowTitle(QStringLiteral("Contraseña"));
  Dialog.setLabelText(PasswordQuestion(FileName, WrongBefore));
  Dialog.setTextEchoMode(QLineEdit::Password);
  Dialog.setOkButtonText(QStringLiteral("Aceptar"));
  Dialog.setCancelButtonText(QStringLiteral("Cancelar"));
  // nullopt means cancelled; accepting an empty field returns an empty password, which is a
  // different answer.
  if (Dialog.exec() != QDialog::Accepted) return std::nullopt;
  QString Password = Dialog.textValue();
  Dialog.setTextValue(QString());  // the dialog's own copy
  return Password;
}

std::unique_ptr<TProgressDialog> TQtDialogs::ShowProgress(const QString& Caption,
                                                          std::function<void()> OnCancel) {
  // The box shows itself when constructed and is deleted with the returned object, so the caller
  // closes it by letting go of the pointer. OnCancel runs at most once, as the box disables its
  // button on the first cancel.
  return std::make_unique<TQtProgressDialog>(Caption, std::move(OnCancel));
}

std::chrono::milliseconds TQtDialogs::ProgressDelay() const { return std::chrono::milliseconds(500); }

}  // namespace corvane
