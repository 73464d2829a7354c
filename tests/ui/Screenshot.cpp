// Renders the main window in the Light Green style to a PNG: its first state, or, given an
// archive name and files, after the add action has created that archive from them (none: empty)
// and listed it. With --dialogs, renders into FOLDER instead the archive dialog, open on the current folder,
// a message box and the progress dialog, and the dialogs of the window's own actions as it shows
// them: new over an existing archive, test of a damaged one, extract over files already there,
// and the about box. With --manager, renders into FOLDER the archive made from the files listed,
// sorted by its uncompressed sizes, maximised, and with files dragged over it. With --browse,
// renders into FOLDER an archive of folders browsed, searched and listed flat. The settings are
// read from a fresh folder, never the user's own.
// Usage: ui_screenshot OUTPUT.png [ARCHIVE FILE...] | ui_screenshot --dialogs FOLDER |
//        ui_screenshot --manager FOLDER ARCHIVE FILE...
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTimer>

#include "archive/ZipFile.hpp"
#include "tests/ui/ScriptedDialogs.hpp"
#include "ui/ExistingQuestion.hpp"
#include "ui/QtDialogs.hpp"
#include "ui/QtTranslations.hpp"
#include "ui/StringGrid.hpp"
#include "ui/Styles.hpp"
#include "ui/UMain.hpp"

namespace {

// Saves what Show opens, the window that Shown finds, once a file dialog has had time to list its
// folder; then closes it.
bool ShootShown(const QString& Output, QWidget* (*Shown)(), const std::function<void()>& Show) {
  bool Saved = false;
  QTimer::singleShot(500, [&] {
    QWidget* Window = Shown();
    if (Window != nullptr) {
      Saved = Window->grab().save(Output);
      Window->close();
    }
  });
  Show();
  return Saved;
}

bool ShootModal(const QString& Output, const std::function<void()>& Show) {
  return ShootShown(Output, &QApplication::activeModalWidget, Show);
}

// A menu that Show pops up.
bool ShootPopup(const QString& Output, const std::function<void()>& Show) {
  return ShootShown(Output, &QApplication::activePopupWidget, Show);
}

bool ShootProgress(const QString& Output) {
  corvane::TQtDialogs Dialogs;
  const auto Progress = Dialogs.ShowProgress(QStringLiteral("Añadiendo ficheros..."), [] {});
  Progress->SetProgress(QStringLiteral("grande.bin"), 42);
  QApplication::processEvents();
  QWidget* Dialog = QApplication::activeModalWidget();
  return Dialog != nullptr && Dialog->grab().save(Output);
}

// One modal dialog that an action shows: saved as Shot, then answered by Answer.
struct TModal {
  QString Shot;
  std::function<void(QWidget& Dialog)> Answer;
};

// Runs Action, saving and answering the modal dialogs it shows in turn; whether every one came.
bool ShootAction(const std::function<void()>& Action, const std::vector<TModal>& Modals) {
  size_t Next = 0;
  bool Saved = true;
  // Cleared when the dialog goes: the next may be made at its address.
  QPointer<QWidget> Last;
  QTimer Poll;
  // Each dialog is given time to lay itself out and list its folder.
  Poll.setInterval(500);
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    QWidget* Dialog = QApplication::activeModalWidget();
    if (Dialog == nullptr || Dialog == Last || Next == Modals.size()) return;
    Saved = Dialog->grab().save(Modals[Next].Shot) && Saved;
    Last = Dialog;
    Modals[Next++].Answer(*Dialog);
  });
  Poll.start();
  Action();
  return Saved && Next == Modals.size();
}

void Press(QWidget& Dialog, const QString& Caption) {
  for (auto* Button : Dialog.findChildren<QPushButton*>()) {
    if (Button->text() == Caption) Button->click();
  }
}

// As a user types the path into the dialog's name box and presses its button.
void Choose(QWidget& Dialog, const QString& Path) {
  Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Path);
  for (QAbstractButton* Button : Dialog.findChild<QDialogButtonBox*>()->buttons()) {
    if (Dialog.findChild<QDialogButtonBox*>()->buttonRole(Button) == QDialogButtonBox::AcceptRole) {
      Button->click();
      return;
    }
  }
}

void Close(QWidget& Dialog) { Dialog.close(); }

void Trigger(corvane::TForm3& Form, const char* Action) {
  Form.findChild<QAction*>(QString::fromLatin1(Action))->trigger();
}

// Archives and files in Folder for the actions to work on: sobrescribir.zip to create again,
// dañado.zip with a changed byte in its entry b.txt, and a folder "destino" that already holds
// a file of the same name.
void MakeSamples(const QDir& Folder) {
  const auto Write = [&](const QString& Name, const QStringList& Entries) {
    corvane::TZipFile Archive;
    Archive.Open(Folder.filePath(Name).toStdU16String(), corvane::zmWrite);
    for (const QString& Entry : Entries) {
      const QByteArray Data = (Entry + QStringLiteral(" de muestra\n")).toUtf8().repeated(50);
      Archive.Add(corvane::TBytes(Data.begin(), Data.end()), Entry.toStdU16String(), 0);
    }
    Archive.Close();
  };
  Write(QStringLiteral("sobrescribir.zip"), {QStringLiteral("a.txt")});
  Write(QStringLiteral("dañado.zip"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
  QFile Damaged(Folder.filePath(QStringLiteral("dañado.zip")));
  Damaged.open(QIODevice::ReadWrite);
  QByteArray Bytes = Damaged.readAll();
  const qsizetype At = Bytes.indexOf("b.txt") + 5;
  Bytes[At] = static_cast<char>(Bytes[At] ^ 0x55);
  Damaged.seek(0);
  Damaged.write(Bytes);
  Damaged.close();
  Folder.mkdir(QStringLiteral("destino"));
  QFile Present(Folder.filePath(QStringLiteral("destino/a.txt")));
  Present.open(QIODevice::WriteOnly);
  Present.write("ya estaba aquí\n");
}

bool ShootActions(const QString& Folder) {
  const QDir Work = QDir::current();
  MakeSamples(Work);
  corvane::TForm3 Form3(std::make_unique<corvane::TQtDialogs>());
  Form3.show();
  const auto Shot = [&](const char* Name) { return QDir(Folder).filePath(QString::fromLatin1(Name)); };
  const bool New = ShootAction(
      [&] { Trigger(Form3, "ActionNuevoZIP"); },
      {{Shot("new-dialog.png"), [&](QWidget& Dialog) { Choose(Dialog, Work.filePath("sobrescribir")); }},
       {Shot("new-replace.png"), [](QWidget& Box) { Press(Box, "No"); }},
       {Shot("new-again.png"), Close}});
  const bool Test =
      ShootAction([&] { Trigger(Form3, "ActionTest"); },
                  {{Shot("test-open.png"), [&](QWidget& Dialog) { Choose(Dialog, Work.filePath("dañado.zip")); }},
                   {Shot("test-damaged.png"), Close}});
  const bool Extract = ShootAction(
      [&] { Trigger(Form3, "ActionExtract"); },
      {{Shot("extract-folder.png"), [&](QWidget& Dialog) { Choose(Dialog, Work.filePath("destino")); }},
       {Shot("extract-replace.png"), [](QWidget& Box) { Press(Box, "No"); }},
       {Shot("extract-failed.png"), Close}});
  // The archive of the test is listed now: its properties, an entry's, and the menus.
  const bool Properties =
      ShootAction([&] { Trigger(Form3, "ActionArchiveProperties"); }, {{Shot("properties-archive.png"), Close}});
  auto& Grid = *Form3.findChild<corvane::TStringGrid*>(QStringLiteral("StringGrid1"));
  Grid.selectRow(1);
  const bool EntryProperties =
      ShootAction([&] { Trigger(Form3, "ActionProperties"); }, {{Shot("properties-entry.png"), Close}});
  const bool Menu = ShootPopup(Shot("menu.png"), [&] { Trigger(Form3, "ActionMenu"); });
  Grid.setFocus();
  const bool EntryMenu = ShootPopup(Shot("context-menu.png"), [&] {
    QKeyEvent Key(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    QApplication::sendEvent(&Grid, &Key);
  });
  corvane::TQtDialogs Dialogs;
  corvane::TAddGroup Group{Work.filePath("destino").toStdU16String(), true, std::vector<corvane::TAddItem>(3)};
  const bool Existing = ShootModal(Shot("existing.png"), [&] { Dialogs.AskExisting(corvane::ExistingQuestion(Group, 2), true); });
  return New && Test && Extract && Properties && EntryProperties && Menu && EntryMenu && Existing;
}

bool ShootDialogs(const QString& Folder) {
  if (!ShootActions(Folder)) return false;
  corvane::TQtDialogs Dialogs;
  corvane::TForm3 Form3(std::make_unique<corvane::TQtDialogs>());
  const auto& OpenDialogZIP = *Form3.findChild<corvane::TOpenDialog*>("OpenDialogZIP");
  const bool FileDialog = ShootModal(QDir(Folder).filePath("file-dialog.png"), [&] {
    Dialogs.ExecuteOpenDialog(OpenDialogZIP);
  });
  const bool Message = ShootModal(QDir(Folder).filePath("message.png"), [&] {
    Dialogs.MessageDlg(QStringLiteral("La extracción se ha producido correctamente"), corvane::mtInformation);
  });
  const bool Progress = ShootProgress(QDir(Folder).filePath("progress.png"));
  const bool About = ShootModal(QDir(Folder).filePath("about.png"), [&] {
    Form3.findChild<QAction*>(QStringLiteral("ActionAbout"))->trigger();
  });
  return FileDialog && Message && Progress && About;
}

// The window over the archive made from the files, listed, sorted by the uncompressed sizes
// (largest first), maximised, and with local files dragged over it.
bool ShootManager(const QString& Folder, const QStringList& Archive) {
  auto Dialogs = std::make_unique<corvane::TScriptedDialogs>();
  corvane::TScriptedDialogs& Script = *Dialogs;
  corvane::TForm3 Form3(std::move(Dialogs));
  Form3.show();
  Script.FileAnswers = {{Archive[0]}, Archive.mid(1)};
  Form3.findChild<QAction*>(QStringLiteral("ActionAddFiles"))->trigger();
  const auto Save = [&](const char* Name) {
    QApplication::processEvents();
    return Form3.grab().save(QDir(Folder).filePath(QString::fromLatin1(Name)));
  };
  bool Saved = Save("manager-listed.png");
  auto& Grid = *Form3.findChild<corvane::TStringGrid*>(QStringLiteral("StringGrid1"));
  Grid.horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
  Grid.selectRow(1);
  Saved = Save("sorted.png") && Saved;
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(Archive[1])});
  QDragEnterEvent Enter(Grid.geometry().center(), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form3.findChild<QWidget*>(QStringLiteral("Panel1")), &Enter);
  Saved = Save("drop-highlight.png") && Saved;
  QDragLeaveEvent Leave;
  QApplication::sendEvent(Form3.findChild<QWidget*>(QStringLiteral("Panel1")), &Leave);
  // As a window manager maximises it: the whole of the screen's free area.
  Form3.setGeometry(Form3.screen()->availableGeometry());
  Saved = Save("maximised.png") && Saved;
  for (const QString& Line : Script.Shown) {
    std::fprintf(stderr, "%s\n", Line.toLocal8Bit().constData());
  }
  return Saved;
}

// An archive of folders, some only made by the names below them, with encrypted entries and a
// name longer than its column, browsed: its top folder, a folder inside, the flat list, the
// search in a folder, the whole name over a cut one, and the names' column in a wide window.
bool ShootBrowsing(const QString& Folder) {
  const QTemporaryDir Work;
  const std::u16string Path = QDir(Work.path()).filePath(QStringLiteral("proyecto.zip")).toStdU16String();
  {
    corvane::TZipFile Zip;
    Zip.Open(Path, corvane::zmWrite);
    const auto Add = [&](const char* Name, size_t Size) {
      Zip.Add(corvane::TBytes(Size, 'x'), QString::fromUtf8(Name).toStdU16String());
    };
    Add("léame.txt", 2400);
    Add("fuentes/main.c", 1800);
    Add("fuentes/util/cadenas.c", 900);
    Add("docs/", 0);
    Add("docs/guía de instalación para sistemas con varias particiones.txt", 5200);
    Add("docs/fotos/foto10.jpg", 64000);
    Add("docs/fotos/foto2.jpg", 48000);
    Add("docs/fotos/2026/enero/vacaciones en la costa/playa del norte/día 1/mañana/foto.jpg", 30000);
    Zip.SetPassword(corvane::TPassword(std::string("clave")));
    Zip.SetEncryption(true);
    Add("claves/privada.pem", 3200);
    Add("presupuesto.ods", 12000);
    Zip.Close();
  }
  corvane::TForm3 Form3(std::make_unique<corvane::TScriptedDialogs>());
  Form3.resize(900, 406);
  Form3.show();
  Form3.OpenArchive(QString::fromStdU16String(Path));
  auto& Grid = *Form3.findChild<corvane::TStringGrid*>(QStringLiteral("StringGrid1"));
  const auto Save = [&](const char* Name) {
    QApplication::processEvents();
    return Form3.grab().save(QDir(Folder).filePath(QString::fromLatin1(Name)));
  };
  const auto Enter = [&](const QString& Name) {
    for (int Row = 0; Row < Grid.model()->rowCount(); ++Row) {
      if (Grid.model()->index(Row, 0).data().toString() == Name) emit Grid.RowDoubleClicked(Row);
    }
  };
  bool Saved = Save("browse-top.png");
  Enter(QStringLiteral("docs"));
  Grid.selectRow(1);
  Saved = Save("browse-inside.png") && Saved;
  Enter(QStringLiteral("fotos"));
  for (const char* Step : {"2026", "enero", "vacaciones en la costa", "playa del norte", "día 1", "mañana"}) {
    Enter(QString::fromUtf8(Step));
  }
  Form3.resize(652, 406);
  Saved = Save("browse-deep.png") && Saved;
  Trigger(Form3, "ActionGoUp");
  for (int Step = 0; Step < 5; ++Step) Trigger(Form3, "ActionGoUp");
  Form3.resize(900, 406);
  Form3.findChild<QLineEdit*>(QStringLiteral("FilterBox"))->setText(QStringLiteral("FOTO1"));
  Saved = Save("browse-filter.png") && Saved;
  Form3.findChild<QLineEdit*>(QStringLiteral("FilterBox"))->clear();
  Form3.findChild<QAction*>(QStringLiteral("ActionFlatList"))->trigger();
  Saved = Save("browse-flat.png") && Saved;
  Form3.setGeometry(Form3.screen()->availableGeometry());
  Form3.OpenArchive(QString::fromStdU16String(Path));
  Saved = Save("browse-wide.png") && Saved;
  // Back at the window's first size, the column cut to its first width.
  Form3.resize(900, 406);
  Grid.setColumnWidth(0, 205);
  const QPoint At = Grid.visualRect(Grid.model()->index(4, 0)).center();
  QHelpEvent Help(QEvent::ToolTip, At, Grid.viewport()->mapToGlobal(At));
  QApplication::sendEvent(Grid.viewport(), &Help);
  QApplication::processEvents();
  Saved = Form3.screen()->grabWindow(0, Form3.x(), Form3.y(), Form3.frameGeometry().width() + 200,
                                     Form3.frameGeometry().height())
              .save(QDir(Folder).filePath(QStringLiteral("browse-tooltip.png"))) &&
          Saved;
  return Saved;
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
  corvane::InstallQtTranslations(Application);
  const QStringList Arguments = QApplication::arguments().mid(1);
  const bool Dialogs = Arguments.size() == 2 && Arguments[0] == QStringLiteral("--dialogs");
  const bool Manager = Arguments.size() >= 4 && Arguments[0] == QStringLiteral("--manager");
  const bool Browse = Arguments.size() == 2 && Arguments[0] == QStringLiteral("--browse");
  if (Arguments.isEmpty() || (Arguments[0] == "--dialogs" && !Dialogs) || (Arguments[0] == "--browse" && !Browse) ||
      (Arguments[0] == "--manager" && !Manager)) {
    std::fprintf(stderr,
                 "usage: ui_screenshot OUTPUT.png [ARCHIVE FILE...] | ui_screenshot --dialogs FOLDER | "
                 "ui_screenshot --browse FOLDER | ui_screenshot --manager FOLDER ARCHIVE FILE...\n");
    return 2;
  }
  const QTemporaryDir Settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Settings.path());
  corvane::TScriptedDialogs StyleErrors;
  if (!corvane::TrySetStyle(QStringLiteral("Light Green"), true, StyleErrors)) {
    std::fprintf(stderr, "%s\n", StyleErrors.Shown.join('\n').toLocal8Bit().constData());
    return 1;
  }
  QApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
  const bool Saved = Dialogs   ? ShootDialogs(Arguments[1])
                     : Browse  ? ShootBrowsing(Arguments[1])
                     : Manager ? ShootManager(Arguments[1], Arguments.mid(2))
                               : ShootWindow(Arguments[0], Arguments.mid(1));
  return Saved ? 0 : 1;
}
