// Renders the main window in the Light Green style to a PNG: its first state, or, given an
// archive name and files, after the add action has created that archive from them and listed
// it. With --dialogs, renders the archive dialog, open on the current folder, a message box and
// the progress dialog into FOLDER instead.
// Usage: ui_screenshot OUTPUT.png [ARCHIVE FILE...] | ui_screenshot --dialogs FOLDER
#include <cstdio>
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStatusTipEvent>
#include <QTimer>

#include "tests/ui/ScriptedDialogs.hpp"
#include "ui/QtDialogs.hpp"
#include "ui/Styles.hpp"
#include "ui/UMain.hpp"

namespace {

// Saves the modal dialog that Show opens, once the file dialog has had time to list its folder.
bool ShootModal(const QString& Output, const std::function<void()>& Show) {
  bool Saved = false;
  QTimer::singleShot(500, [&] {
    QWidget* Dialog = QApplication::activeModalWidget();
    if (Dialog != nullptr) {
      Saved = Dialog->grab().save(Output);
      Dialog->close();
    }
  });
  Show();
  return Saved;
}

bool ShootProgress(const QString& Output) {
  corvane::TQtDialogs Dialogs;
  const auto Progress = Dialogs.ShowProgress(QStringLiteral("Añadiendo ficheros..."), [] {});
  Progress->SetProgress(QStringLiteral("grande.bin"), 42);
  QApplication::processEvents();
  QWidget* Dialog = QApplication::activeModalWidget();
  return Dialog != nullptr && Dialog->grab().save(Output);
}

bool ShootDialogs(const QString& Folder) {
  corvane::TQtDialogs Dialogs;
  corvane::TForm3 Form3(std::make_unique<corvane::TQtDialogs>());
  const auto& OpenDialogZIP = *Form3.findChild<corvane::TOpenDialog*>("OpenDialogZIP");
  const bool FileDialog = ShootModal(QDir(Folder).filePath("file-dialog.png"),
                                     [&] { Dialogs.ExecuteOpenDialog(OpenDialogZIP); });
  const bool Message = ShootModal(QDir(Folder).filePath("message.png"), [&] {
    Dialogs.MessageDlg(QStringLiteral("La extracción se ha producido correctamente"),
                       corvane::mtInformation);
  });
  const bool Progress = ShootProgress(QDir(Folder).filePath("progress.png"));
  return FileDialog && Message && Progress;
}

bool ShootWindow(const QString& Output, const QStringList& Archive) {
  auto Dialogs = std::make_unique<corvane::TScriptedDialogs>();
  corvane::TScriptedDialogs& Script = *Dialogs;
  corvane::TForm3 Form3(std::move(Dialogs));
  Form3.show();
  if (!Archive.isEmpty()) {
    Script.FileAnswers = {{Archive[0]}, Archive.mid(1)};
    Form3.findChild<QAction*>(QStringLiteral("ActionAddFiles"))->trigger();
  }
  // As if the pointer rested on the open button.
  QStatusTipEvent Hint(QStringLiteral("Abrir un fichero comprimido"));
  QApplication::sendEvent(&Form3, &Hint);
  QApplication::processEvents();
  for (const QString& Line : Script.Shown) {
    std::fprintf(stderr, "%s\n", Line.toLocal8Bit().constData());
  }
  return Form3.grab().save(Output);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  const QStringList Arguments = QApplication::arguments().mid(1);
  const bool Dialogs = Arguments.size() == 2 && Arguments[0] == QStringLiteral("--dialogs");
  if (Arguments.isEmpty() || (Arguments.size() == 2 && !Dialogs)) {
    std::fprintf(stderr, "usage: ui_screenshot OUTPUT.png [ARCHIVE FILE...] | "
                         "ui_screenshot --dialogs FOLDER\n");
    return 2;
  }
  corvane::TScriptedDialogs StyleErrors;
  if (!corvane::TrySetStyle(QStringLiteral("Light Green"), true, StyleErrors)) {
    std::fprintf(stderr, "%s\n", StyleErrors.Shown.join('\n').toLocal8Bit().constData());
    return 1;
  }
  QApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
  const bool Saved = Dialogs ? ShootDialogs(Arguments[1]) : ShootWindow(Arguments[0], Arguments.mid(1));
  return Saved ? 0 : 1;
}
