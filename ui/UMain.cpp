/*
 * Runs the main window of a ZIP program: actions, drops and double clicks lead to jobs that open
 * the archive, work over its entries and close it again, so that it is closed between jobs.
 * FzipFileName names the archive shown, xf is the object that reads it, and FDamaged says that its
 * entries come from local headers; opening, creating and forgetting an archive must keep the three
 * in step. The constructor builds the widgets, then connects them, then restores the saved
 * settings. Handlers run inside Guarded, and a failure while an archive is being loaded returns
 * the window to its empty state.
 */
#include "ui/UMain.hpp"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStatusTipEvent>
#include <QToolButton>

#include "platform/Paths.hpp"
#include "ui/AboutText.hpp"
#include "ui/ArchiveProgress.hpp"
#include "ui/EntryColumns.hpp"
#include "ui/EntryCounts.hpp"
#include "ui/EntryFailures.hpp"
#include "ui/EntryListModel.hpp"
#include "ui/ErrorReport.hpp"
#include "ui/LayoutFont.hpp"
#include "ui/OpenDialog.hpp"
#include "ui/PasswordPrompt.hpp"
#include "ui/ProgressRun.hpp"
#include "ui/ReplaceQuestion.hpp"
#include "ui/Resources.hpp"
#include "ui/Settings.hpp"
#include "ui/ShellDrop.hpp"
#include "ui/StringGrid.hpp"
#include "ui/TryFinally.hpp"
#include "ui/WebPage.hpp"
#include "ui/WindowProc.hpp"
#include "ui/ZipExtension.hpp"
#include "ui_UMain.h"

namespace corvane {

namespace {

const QString InvalidArchiveText =
    QStringLiteral("Error al abrir el fichero. Parece que es incorrecto o está corrupto.");
const QString LooksWrongText = QStringLiteral("El fichero no parece ser correcto.");
const QString DamagedArchiveText =
    QStringLiteral("El archivo está incompleto o dañado: no tiene directorio central.");
const QString ExtractFailedText = QStringLiteral("Se ha producido un error al extraer los ficheros.");
const QString ExtractingText = QStringLiteral("Extrayendo ficheros...");
const QString TestingText = QStringLiteral("Comprobando ficheros...");
const QString NotExtractedText = QStringLiteral("Entradas no extraídas");
const QString ProgramTitle = QStringLiteral("Corvane");

// An archive that IsValid refuses whose entries can still be read from their local headers.
bool ReadsFromLocalHeaders(const std::u16string& Path) {
  // Asking for local headers is not enough: the answer is what Recovery reports after the open,
  // and an exception counts as no. The probe uses its own TZipFile, so xf is not disturbed.
  try {
    TZipFile Zip;
    Zip.Open(Path, zmRead, {.FromLocalHeaders = true});
    return Zip.Recovery().FromLocalHeaders;
  } catch (const std::exception&) {
    return false;
  }
}

const QString LastFolderKey = QStringLiteral("LastFolder");
const QString GeometryKey = QStringLiteral("WindowGeometry");
const QString ColumnWidthsKey = QStringLiteral("ColumnWidths");

// For a failure that concerns no one entry.
QString WithReason(const QString& Heading, const std::exception& Error) {
  return Heading + QStringLiteral("\n\n") + ErrorReportText(QString::fromUtf8(Error.what()));
}

std::u16string ToText(const QString& Value) { return Value.toStdU16String(); }

constexpr uint32_t DroppedFileCount = 0xFFFFFFFF;

// Fetched into room for the whole path: a path cut to fit a fixed buffer would name another file.
std::u16string DroppedFile(HDROP Drop, uint32_t Index) {
  // The first call only measures. For a path of 20 characters the second is told 21, and the
  // terminating zero lands on the string's own terminator. A file that was not dropped gives an
  // empty path.
  std::u16string Path(DragQueryFileW(Drop, Index, nullptr, 0), u'\0');
  DragQueryFileW(Drop, Index, Path.data(), static_cast<uint32_t>(Path.size() + 1));
  return Path;
}

// Qt sends a double click event in place of the second press, so without it the second of two
// quick clicks would be lost.
bool IsMouseDown(const QEvent& Event) {
  return Event.type() == QEvent::MouseButtonPress || Event.type() == QEvent::MouseButtonDblClick;
}

// The action's caption and its shortcut, as the tool button's tooltip.
QString ToolTipOf(const QAction& Action) {
  QString Caption = Action.text();
  Caption.remove(u'&');
  return Action.shortcut().isEmpty()
             ? Caption
             : Caption + QStringLiteral(" (") + Action.shortcut().toString(QKeySequence::NativeText) + u')';
}

}  // namespace

TForm3::TForm3(std::unique_ptr<TDialogs> Dialogs, QWidget* Parent)
    : QMainWindow(Parent), ui(std::make_unique<Ui::TForm3>()), FDialogs(std::move(Dialogs)) {
  InitResources();
  ui->setupUi(this);
  StringGrid1 = ui->StringGrid1;
  OpenDialog1 = new TOpenDialog(this, QStringLiteral("OpenDialog1"), QStringLiteral("Añadir ficheros"),
                                ofHideReadOnly | ofAllowMultiSelect | ofEnableSizing);
  OpenDialogZIP =
      new TOpenDialog(this, QStringLiteral("OpenDialogZIP"), QStringLiteral("Nombre del fichero ZIP"),
                      ofHideReadOnly | ofEnableSizing,
                      TFileFilter{QStringLiteral("Ficheros comprimidos (*.zip)"), QStringLiteral("*.zip")});
  SetUpLook();
  SetUpToolBar();
  // Before SetUpEntryActions: giving the grid its model makes a new selection model, and that is
  // the one to connect to.
  SetUpGrid();
  SetUpStatusBar();
  SetUpEntryActions();
  SetUpFilter();
  SetUpBrowsing();
  BindAction(ui->ActionNuevoZIP, &TForm3::ActionNuevoZIPExecute);
  BindAction(ui->ActionAddFiles, &TForm3::ActionAddFilesExecute);
  BindAction(ui->ActionOpen, &TForm3::ActionOpenExecute);
  BindAction(ui->ActionTest, &TForm3::ActionTestExecute);
  BindAction(ui->ActionExtract, &TForm3::ActionExtractExecute);
  BindAction(ui->ActionExtractSelected, &TForm3::ActionExtractSelectedExecute);
  BindAction(ui->ActionDelete, &TForm3::ActionDeleteExecute);
  BindAction(ui->ActionAbout, &TForm3::ActionAboutExecute);
  BindAction(ui->ActionQuit, &TForm3::ActionQuitExecute);
  BindAction(ui->ActionFind, &TForm3::ActionFindExecute);
  BindAction(ui->ActionClose, &TForm3::ActionCloseExecute);
  BindAction(ui->ActionAddFolder, &TForm3::ActionAddFolderExecute);
  SetUpMenus();
  BindAction(ui->ActionGoUp, &TForm3::ActionGoUpExecute);
  RestoreSettings();
  FListMinimumWidth = StringGrid1->minimumWidth();
  FitScreen();
}

// Defined here because the unique_ptr can delete Ui::TForm3 only where ui_UMain.h has made it a
// complete type.
TForm3::~TForm3() = default;

void TForm3::SetUpLook() {
  // Under a style sheet a window's font no longer reaches the children it styles, so every
  // control is given the layout's font itself, in its own weight.
  const QFont Layout = LayoutFont();
  setFont(Layout);
  // Only the bold flag survives from a control's earlier font. Controls created after this loop
  // are not reached by it.
  for (QWidget* Control : findChildren<QWidget*>()) {
    QFont Font = Layout;
    Font.setBold(Control->font().bold());
    Control->setFont(Font);
  }

  QPalette Name = ui->pnlName->palette();
  Name.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  Name.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
  ui->pnlName->setPalette(Name);

  QPalette Hint = ui->pnlArrastrar->palette();
  Hint.setColor(QPalette::Window, Qt::white);
  Hint.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
  ui->pnlArrastrar->setPalette(Hint);
  ui->pnlArrastrar->raise();

  // Over the grid while files are dragged over the window, which lets the pointer through.
  FDropHighlight = new QFrame(ui->Panel1);
  FDropHighlight->setObjectName(QStringLiteral("DropHighlight"));
  FDropHighlight->setAttribute(Qt::WA_TransparentForMouseEvents);
  FDropHighlight->setStyleSheet(QStringLiteral(
      "#DropHighlight { border: 3px solid palette(highlight); background: rgba(128, 128, 128, 48); }"));
  FDropHighlight->hide();
}

void TForm3::SetUpToolBar() {
  const std::pair<QToolButton*, QAction*> Buttons[] = {
      {ui->ToolButton1, ui->ActionNuevoZIP},        {ui->ToolButton3, ui->ActionOpen},
      {ui->ToolButton2, ui->ActionAddFiles},        {ui->ToolButton9, ui->ActionAddFolder},
      {ui->ToolButton7, ui->ActionExtract},
      {ui->ToolButton8, ui->ActionExtractSelected}, {ui->ToolButton5, ui->ActionTest},
  };
  for (const auto& [Button, Action] : Buttons) {
    // The tip is a fixed copy of caption and shortcut; if either changes later, it must be made
    // again.
    Action->setToolTip(ToolTipOf(*Action));
    Button->setDefaultAction(Action);
  }
  // The shortcuts work wherever the focus is in the window.
  addActions({ui->ActionNuevoZIP, ui->ActionOpen, ui->ActionAddFiles, ui->ActionAddFolder, ui->ActionExtract,
              ui->ActionExtractSelected, ui->ActionTest, ui->ActionDelete, ui->ActionAbout, ui->ActionQuit,
              ui->ActionFind, ui->ActionClose});
}

void TForm3::SetUpGrid() {
  FEntries = new TEntryListModel(this);
  StringGrid1->setModel(FEntries);
  const std::vector<TEntryColumn>& Columns = EntryColumns();
  for (int Col = 0; Col < StringGrid1->ColCount(); ++Col) {
    // Done before sectionResized is connected below, so that the default widths do not pass for
    // the user's choice.
    StringGrid1->SetColWidth(Col, Columns[Col].Width);
  }
  StringGrid1->SetDefaultRowHeight(18);
  StringGrid1->setFocus();
  // The last column takes what the window gives it.
  connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int Col) {
    // Of five columns, resizing 0 to 3 counts as the user's choice; 4 does not, since it stretches
    // with the window. FFittingColumns masks the widths that FitColumns sets itself.
    if (!FFittingColumns && Col + 1 < StringGrid1->ColCount()) {
      FColumnsChosen = true;
    }
  });
}

void TForm3::SetUpEntryActions() {
  connect(StringGrid1, &TStringGrid::RowDoubleClicked, this,
          [this](int Row) { Guarded(*FDialogs, [&] { OpenEntry(Row); }); });
  connect(StringGrid1, &TStringGrid::RowEntered, this,
          [this](int Row) { Guarded(*FDialogs, [&] { OpenEntry(Row); }); });
  connect(StringGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ShowCounts(); });
  connect(StringGrid1, &TStringGrid::DragRequested, this, [this] { Guarded(*FDialogs, [&] { DragEntries(); }); });

  // With an archive, files dropped anywhere on the window are added to it.
  QWidget& Panel = *ui->Panel1;
  // Fetched before the replacement is installed and kept by value: looked up inside the new
  // handler, it would be that handler itself, calling itself without end.
  const TWndMethod PanelOwn = WindowProc(Panel);
  SetWindowProc(Panel, [this, PanelOwn](TMessage& Message) {
    if (Message.Msg == WM_DROPFILES) {
      Guarded(*FDialogs, [&] { DropFiles(Message); });
    } else {
      PanelOwn(Message);
    }
  });
}

// The filter narrows the list as the user types; Escape empties it and goes back to the list.
void TForm3::SetUpFilter() {
  QLineEdit& Box = *ui->FilterBox;
  connect(&Box, &QLineEdit::textChanged, this,
          [this](const QString& Text) { FEntries->SetFilter(Text); });
  auto* Clear = new QAction(&Box);
  Clear->setShortcut(Qt::Key_Escape);
  // Escape clears the filter only while the box has the focus; elsewhere in the window it keeps
  // its usual meaning.
  Clear->setShortcutContext(Qt::WidgetShortcut);
  connect(Clear, &QAction::triggered, this, [this, &Box] {
    // This emits textChanged, and the connection above then takes the filter off the list.
    Box.clear();
    StringGrid1->setFocus();
  });
  Box.addAction(Clear);
}

// Widths by the columns' keys: a column added or gone since leaves the others as they were.
void TForm3::RestoreSettings() {
  const auto Settings = ProgramSettings();
  RememberFolder(Settings->value(LastFolderKey).toString());
  // Without a saved value this is an empty array, which restoreGeometry refuses, leaving the
  // window as laid out.
  restoreGeometry(Settings->value(GeometryKey).toByteArray());
  const QVariantMap Widths = Settings->value(ColumnWidthsKey).toMap();
  const std::vector<TEntryColumn>& Columns = EntryColumns();
  for (int Col = 0; Col < static_cast<int>(Columns.size()); ++Col) {
    // A value that is no number reads as 0 and is passed over, like a negative width.
    if (const auto Width = Widths.find(Columns[Col].Key); Width != Widths.end() && Width->toInt() > 0) {
      StringGrid1->SetColWidth(Col, Width->toInt());
      // Set here too, because a saved width equal to the present one resizes nothing and so sends
      // no sectionResized.
      FColumnsChosen = true;
    }
  }
}

// Column widths only once the user has set them, so that a new version's layout is not held back;
// the last column's is what the window leaves it.
void TForm3::SaveSettings() const {
  const auto Settings = ProgramSettings();
  Settings->setValue(LastFolderKey, FLastFolder);
  Settings->setValue(GeometryKey, saveGeometry());
  if (FColumnsChosen) {
    QVariantMap Widths;
    const std::vector<TEntryColumn>& Columns = EntryColumns();
    for (int Col = 0; Col + 1 < static_cast<int>(Columns.size()); ++Col) {
      Widths.insert(Columns[Col].Key, StringGrid1->columnWidth(Col));
    }
    Settings->setValue(ColumnWidthsKey, Widths);
  }
}

// Keeps both dialogs on the folder that SaveSettings stores and ExtractEntries proposes.
void TForm3::RememberFolder(const QString& Folder) {
  FLastFolder = Folder;
  OpenDialog1->SetInitialDir(Folder);
  OpenDialogZIP->SetInitialDir(Folder);
}

void TForm3::closeEvent(QCloseEvent* Event) {
  SaveSettings();
  QMainWindow::closeEvent(Event);
}

void TForm3::SetUpStatusBar() {
  ui->StatusBar1->addWidget(ui->StatusBar1Panel0);
  ui->StatusBar1->addWidget(ui->StatusBar1Panel1, 1);
  ui->StatusBar1->installEventFilter(this);
  FWebPageAddress = WebPageAddress();
}

// An exception must not leave a Qt slot, so the handler is called inside Guarded. It receives the
// action itself as its sender.
void TForm3::BindAction(QAction* Action, void (TForm3::*Handler)(QObject*)) {
  connect(Action, &QAction::triggered, this,
          [this, Action, Handler] { Guarded(*FDialogs, [&] { (this->*Handler)(Action); }); });
}

bool TForm3::event(QEvent* Event) {
  if (Event->type() == QEvent::StatusTip) {
    // Left to QMainWindow, the tip would become a temporary status bar message that hides the
    // panels. It is kept and shown in the first panel instead; the empty tip sent when the pointer
    // moves off an action brings the counts back.
    FHint = static_cast<QStatusTipEvent*>(Event)->tip();
    ShowCounts();
    return true;
  }
  return QMainWindow::event(Event);
}

bool TForm3::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == StringGrid1) {
    return EntryMenuKey(*Event) || QMainWindow::eventFilter(Watched, Event);
  }
  // A press on a panel comes here too: the panels leave their presses to the bar.
  if (Watched == ui->StatusBar1) {
    if (!IsMouseDown(*Event)) {
      return false;
    }
    const auto& Mouse = static_cast<const QMouseEvent&>(*Event);
    const QPoint At = Mouse.position().toPoint();
    StatusBar1MouseDown(ui->StatusBar1, Mouse.button(), Mouse.modifiers(), At.x(), At.y());
    return true;
  }
  return QMainWindow::eventFilter(Watched, Event);
}

void TForm3::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  FormResize(this);
}

// Qt shows a window again after it was hidden; a second install would save ImageWindowProc as
// its own original handler.
void TForm3::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  if (!originalImageWindowProc) {
    FitScreen();
    FormShow(this);
  }
}

void TForm3::FormShow(QObject*) {
  QWidget& Hint = *ui->pnlArrastrar;
  originalImageWindowProc = WindowProc(Hint);
  SetWindowProc(Hint, [this](TMessage& Message) { ImageWindowProc(Message); });
  // The hint accepts drops from here on. ShowDropHint later only shows or hides it, and switches
  // acceptance on the panel alone.
  DragAcceptFiles(Hint, true);
}

void TForm3::ImageWindowProc(TMessage& Message) {
  if (Message.Msg == WM_DROPFILES) {
    Guarded(*FDialogs, [&] { DropFiles(Message); });
  } else {
    originalImageWindowProc(Message);
  }
}

// Files that cannot be added are left out without a word; a folder comes with everything below it.
void TForm3::DropFiles(TMessage& Message) {
  const auto Drop = static_cast<HDROP>(Message.WParam);
  const uint32_t Count = DragQueryFileW(Drop, DroppedFileCount, nullptr, 0);
  // Without an archive the user is first asked for a new one. If that is cancelled, xf is still
  // null and the drop is let go. The paths are read afterwards, still within this message, while
  // the handle is valid.
  if (!xf) {
    ActionNuevoZIPExecute(this);
    if (!xf) {
      return;
    }
  }
  std::vector<std::u16string> Files;
  for (uint32_t Index = 0; Index < Count; ++Index) {
    Files.push_back(DroppedFile(Drop, Index));
  }
  // Listed once the archive is closed again, whatever happened before.
  bool Closed = false;
  // Closed starts false and is for AddToArchive to set. If it fails with the archive still open,
  // the listing is skipped, since ShowZipContents would open xf a second time.
  TryFinally([&] { AddToArchive(Files, asDrop, Closed); },
             [&] {
               if (Closed) {
                 ShowZipContents();
               }
             });
}

// The whole bar acts as one link, whatever the button or position; without an address a press does
// nothing.
void TForm3::StatusBar1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (FWebPageAddress) {
    FDialogs->ShellOpen(*FWebPageAddress);
  }
}

// Near the middle of the window's outer size, in Panel1's coordinates.
void TForm3::FormResize(QObject*) {
  const QRect Outer = frameGeometry();
  QWidget* Hint = ui->pnlArrastrar;
  // With a frame of 800 by 600 and a hint of 200 by 100, the hint goes to 300, 250.
  Hint->move(Outer.width() / 2 - Hint->width() / 2, Outer.height() / 2 - Hint->height() / 2);
}

// Set FDamaged before calling this, because the title is made from it: a damaged datos.zip reads
// "datos.zip (dañado) — Corvane". An empty name means no archive and leaves the bare program
// title. Setting the same name again keeps the folder being shown.
void TForm3::SetZipFileName(const std::u16string& Value) {
  // Another archive is listed from its top folder.
  if (Value != FzipFileName) {
    FEntries->SetFolderPath(u"");
  }
  FzipFileName = Value;
  const QString Name = QString::fromStdU16String(Value);
  ui->pnlName->setText(Value.empty() ? QStringLiteral("...") : Name);
  const QString Shown = QFileInfo(Name).fileName() + (FDamaged ? QStringLiteral(" (dañado)") : QString());
  setWindowTitle(Value.empty() ? ProgramTitle : Shown + QStringLiteral(" \u2014 ") + ProgramTitle);
  ShowArchiveInActions();
}

void TForm3::ShowDropHint(bool Show) {
  ui->pnlArrastrar->setVisible(Show);
  // Panel and hint take turns: while the hint is visible only it accepts files, and once it is
  // hidden the whole panel does.
  DragAcceptFiles(*ui->Panel1, !Show, [this](bool Over) { ShowDropHighlight(Over); });
}

void TForm3::ShowDropHighlight(bool Over) {
  // Measured each time, as the grid may have been resized since the last drag. Both widgets must
  // share a parent for these coordinates to match.
  FDropHighlight->setGeometry(StringGrid1->geometry());
  FDropHighlight->raise();
  FDropHighlight->setVisible(Over);
}

// After a failed open or new, the window holds no archive, as at start: no name may stand over
// another archive's entries, and a drop starts a new archive again.
void TForm3::ForgetArchive() {
  xf.reset();
  FDamaged = false;
  SetZipFileName(u"");
  ClearGrid();
  ShowDropHint(true);
}

// Empties the window first, then passes the same exception on, so the caller still learns what
// went wrong.
void TForm3::ForgetOnFailure(const std::function<void()>& Steps) {
  try {
    Steps();
  } catch (const std::exception&) {
    ForgetArchive();
    throw;
  }
}

// Extracting and testing offer the open dialog when no archive is loaded. A cancelled dialog or a
// failed open leaves the name empty, and the caller then stops.
bool TForm3::HasArchiveName() {
  if (FzipFileName.empty()) {
    ActionOpenExecute(ui->ActionOpen);
  }
  return !FzipFileName.empty();
}

bool TForm3::CheckArchiveFile(const std::u16string& Path, const QString& InvalidText, TMsgDlgType InvalidKind) {
  const QString Name = QString::fromStdU16String(Path);
  if (!QFileInfo::exists(Name)) {
    FDialogs->MessageDlg(QStringLiteral("El fichero «%1» no existe.").arg(Name), mtError);
    return false;
  }
  // A damaged archive never passes IsValid, but the one already shown was accepted by the user.
  // Comparing the path matters because OpenZipFile checks a new file while FDamaged still
  // describes the previous archive.
  if (!TZipFile::IsValid(Path) && !(FDamaged && Path == FzipFileName)) {
    FDialogs->MessageDlg(InvalidText, InvalidKind);
    return false;
  }
  return true;
}

bool TForm3::CheckOpenableArchive() { return CheckArchiveFile(FzipFileName, InvalidArchiveText, mtError); }

// Refusing to replace a file asks for a name again; only cancelling the dialog ends the loop
// without one, returning an empty string.
std::u16string TForm3::NewArchiveName() {
  for (;;) {
    const QString Chosen = FDialogs->ExecuteSaveDialog(*OpenDialogZIP);
    if (Chosen.isEmpty()) {
      return {};
    }
    const std::u16string Name = WithZipExtension(ToText(Chosen));
    const QString Shown = QString::fromStdU16String(Name);
    // The check is made on the name that will be written, after WithZipExtension, not on the one
    // typed.
    if (!QFileInfo::exists(Shown) ||
        FDialogs->Question(QStringLiteral("El fichero «%1» ya existe.\n¿Desea reemplazarlo por un "
                                          "archivo comprimido vacío?")
                               .arg(Shown),
                           anYes | anNo) == anYes) {
      return Name;
    }
  }
}

// Cancelling keeps the archive already shown. Callers that need an archive therefore test xf
// afterwards rather than expect a result.
void TForm3::ActionNuevoZIPExecute(QObject*) {
  const std::u16string Name = NewArchiveName();
  if (Name.empty()) {
    return;
  }
  ForgetOnFailure([&] {
    auto Fresh = std::make_unique<TZipFile>();
    Fresh->Open(Name, zmWrite);
    // Opening for writing and closing at once leaves an archive without entries. It must be closed
    // before ShowZipContents opens the same object for reading.
    Fresh->Close();
    xf = std::move(Fresh);
    FDamaged = false;
    SetZipFileName(Name);
    ShowZipContents();
  });
  RememberFolder(QFileInfo(QString::fromStdU16String(Name)).absolutePath());
  ShowDropHint(false);
  RememberArchive(Name);
}

void TForm3::ActionOpenExecute(QObject*) {
  OpenDialogZIP->SetOptions(OpenDialogZIP->Options() | ofPathMustExist);
  const QStringList Chosen = FDialogs->ExecuteOpenDialog(*OpenDialogZIP);
  if (!Chosen.isEmpty()) {
    OpenZipFile(ToText(Chosen.front()));
  }
}

void TForm3::OpenArchive(const QString& Path) {
  // A relative path is made absolute first, so the stored name does not depend on the current
  // directory. This is not reached through BindAction, hence its own Guarded.
  Guarded(*FDialogs, [&] { OpenZipFile(ToText(QFileInfo(Path).absoluteFilePath())); });
}

// An archive is loaded in one of three ways: as a valid file; from local headers when IsValid
// refuses it and the user agrees; or from local headers after its directory turns out to be
// unreadable, again with consent. Refusing or failing empties the window, even if another archive
// was shown before.
void TForm3::OpenZipFile(const std::u16string& Name) {
  RememberFolder(QFileInfo(QString::fromStdU16String(Name)).absolutePath());
  const auto ReadDamaged = [&] {
    return FDialogs->Question(DamagedArchiveText + QStringLiteral("\n¿Desea ver las entradas que se pueden leer?"),
                              anYes | anNo) == anYes;
  };
  // Existence is tested first, so that a missing file falls through to CheckArchiveFile, which has
  // its own message for it.
  const bool Damaged =
      QFileInfo::exists(QString::fromStdU16String(Name)) && !TZipFile::IsValid(Name) && ReadsFromLocalHeaders(Name);
  if (Damaged ? !ReadDamaged() : !CheckArchiveFile(Name, InvalidArchiveText, mtError)) {
    ForgetArchive();
    return;
  }
  if (!xf) {
    xf = std::make_unique<TZipFile>();
    ShowDropHint(false);
  }
  FDamaged = Damaged;
  SetZipFileName(Name);
  try {
    ShowZipContents();
  } catch (const EZipException&) {
    // An end record whose directory cannot be read: the local headers may still be.
    if (FDamaged || !ReadsFromLocalHeaders(Name)) {
      ForgetArchive();
      throw;
    }
    if (!ReadDamaged()) {
      ForgetArchive();
      return;
    }
    FDamaged = true;
    SetZipFileName(Name);
    // An exception thrown inside a catch block is not seen by the catch that follows it, so this
    // second attempt needs its own clean-up.
    ForgetOnFailure([&] { ShowZipContents(); });
  } catch (const std::exception&) {
    ForgetArchive();
    throw;
  }
  RememberArchive(Name);
}

void TForm3::ActionAddFilesExecute(QObject* Sender) {
  if (!xf) {
    ActionNuevoZIPExecute(Sender);
    if (!xf) {
      return;
    }
  }
  const QStringList Chosen = FDialogs->ExecuteOpenDialog(*OpenDialog1);
  if (!Chosen.isEmpty()) {
    // The files picked in one dialog share a folder, so the first one stands for all.
    RememberFolder(QFileInfo(Chosen.front()).absolutePath());
    std::vector<std::u16string> Files;
    for (const QString& Path : Chosen) {
      Files.push_back(ToText(Path));
    }
    bool Closed = false;
    AddToArchive(Files, asFileDialog, Closed);
  }
  ShowZipContents();
}

void TForm3::ActionExtractExecute(QObject*) { ExtractEntries(std::nullopt); }

// No value means every entry; an empty list means none. The numbers are positions in the archive,
// not rows of the list.
void TForm3::ExtractEntries(const std::optional<std::vector<int>>& Entries) {
  if (!HasArchiveName() || !CheckOpenableArchive()) {
    return;
  }
  const QString Folder =
      FDialogs->SelectDirectory(QStringLiteral("Seleccione el directorio para extraer ficheros"), FLastFolder);
  if (Folder.isEmpty()) {
    return;
  }
  RememberFolder(Folder);
  ExtractInto(Folder, Entries);
}

void TForm3::ExtractInto(const QString& Folder, const std::optional<std::vector<int>>& Entries) {
  try {
    xf->Open(FzipFileName, zmRead, {.FromLocalHeaders = FDamaged});
    std::vector<std::u16string> Names;
    // Opened only to read the names, and closed again before the user is asked anything;
    // RunOverEntries opens it anew for the extraction.
    TryFinally([&] { Names = xf->FileNames(); }, [&] { xf->Close(); });
    // With four names and Entries {2, 0}, Wanted is {true, false, true, false} and Chosen is {0,
    // 2}: archive order, duplicates merged. A negative index becomes a huge size_t and is ignored.
    std::vector<bool> Wanted(Names.size(), !Entries);
    for (const int Index : Entries.value_or(std::vector<int>{})) {
      if (static_cast<size_t>(Index) < Wanted.size()) {
        Wanted[Index] = true;
      }
    }
    std::vector<int> Chosen;
    for (int Index = 0; Index < static_cast<int>(Names.size()); ++Index) {
      if (Wanted[Index]) {
        Chosen.push_back(Index);
      }
    }
    // Only the chosen entries are asked about.
    std::vector<std::u16string> ChosenNames;
    for (const int Index : Chosen) {
      ChosenNames.push_back(Names[Index]);
    }
    const auto Replacing = EntriesToExtract(*FDialogs, QDir(Folder), ChosenNames);
    if (!Replacing) {
      return;
    }
    std::vector<bool> Taken(Names.size(), false);
    for (size_t Nth = 0; Nth < Chosen.size(); ++Nth) {
      // Replacing is numbered like Chosen, not like the archive. With Chosen {0, 2} and answers
      // {false, true}, only Taken[2] is set.
      Taken[Chosen[Nth]] = (*Replacing)[Nth];
    }
    if (ExtractReporting(Folder, Taken)) {
      FDialogs->MessageDlg(QStringLiteral("La extracción se ha producido correctamente"), mtInformation);
    }
  } catch (const std::exception& Error) {
    FDialogs->MessageDlg(WithReason(ExtractFailedText, Error), mtError);
  }
}

// True only when the run finished and no entry failed. On false the user has either stopped it or
// already seen a message, so the caller adds none.
bool TForm3::ExtractReporting(const QString& Folder, const std::vector<bool>& Taken) {
  TExtractOptions Options;
  // Taken is held by reference, which is enough because Options does not outlive this call. An
  // index beyond its end is not extracted.
  Options.Filter = [&Taken](int Index) { return static_cast<size_t>(Index) < Taken.size() && Taken[Index]; };
  TEntryFailures Failures;
  try {
    const auto Extract = [&](const TExtractOptions& With) { xf->ExtractAll(ToText(Folder), With); };
    if (!RunOverEntries(ExtractingText, Options, Failures, Extract)) {
      return false;
    }
  } catch (const std::exception& Error) {
    FDialogs->MessageDlg(WithReason(ExtractFailedText, Error), mtError);
    return false;
  }
  if (!Failures.Empty()) {
    FDialogs->MessageDlg(Failures.Message(ExtractFailedText, NotExtractedText), mtError);
    return false;
  }
  return true;
}

void TForm3::ActionAboutExecute(QObject*) { FDialogs->About(AboutTitle, AboutText()); }

// Goes through close so that closeEvent still saves the settings.
void TForm3::ActionQuitExecute(QObject*) { close(); }

// Back to the window's first state, as after a failed open.
void TForm3::ActionCloseExecute(QObject*) { ForgetArchive(); }

void TForm3::ShowCounts() {
  // A hint takes precedence, so a selection that changes meanwhile does not overwrite it.
  ui->StatusBar1Panel0->setText(FHint.isEmpty() ? EntryCountsText(FListedSizes, ChosenEntries()) : FHint);
}

void TForm3::ActionFindExecute(QObject*) {
  ui->FilterBox->setFocus(Qt::ShortcutFocusReason);
  ui->FilterBox->selectAll();
}

void TForm3::ActionTestExecute(QObject*) {
  if (!HasArchiveName() || !CheckArchiveFile(FzipFileName, LooksWrongText, mtWarning)) {
    return;
  }
  TEntryFailures Failures;
  try {
    if (!RunOverEntries(TestingText, {}, Failures, [&](const TExtractOptions& With) { xf->TestAll(With); })) {
      return;
    }
  } catch (const std::exception& Error) {
    FDialogs->MessageDlg(WithReason(LooksWrongText, Error), mtWarning);
    return;
  }
  // A damaged archive gets a warning even if no entry fails, never the message that it is correct.
  if (FDamaged) {
    const QString Whole =
        QStringLiteral("Entradas completas: %1.").arg(xf->Recovery().WholeEntries - Failures.Count());
    FDialogs->MessageDlg(Failures.Empty() ? DamagedArchiveText + QStringLiteral("\n") + Whole
                                          : Failures.Message(DamagedArchiveText + QStringLiteral("\n") + Whole,
                                                             QStringLiteral("Entradas dañadas")),
                         mtWarning);
  } else if (Failures.Empty()) {
    FDialogs->MessageDlg(QStringLiteral("El fichero parece correcto"), mtInformation);
  } else {
    FDialogs->MessageDlg(Failures.Message(LooksWrongText, QStringLiteral("Entradas dañadas")), mtWarning);
  }
}

// Options is a copy, so OnFailure can be added without touching the caller's. Entry failures are
// collected by name while the run goes on; errors of the run as a whole, other than an abort,
// reach the caller as exceptions.
bool TForm3::RunOverEntries(const QString& Caption, TExtractOptions Options, TEntryFailures& Failures,
                            const std::function<void(const TExtractOptions& Options)>& Work) {
  Options.OnFailure = [&](int Index, const std::exception& Error) {
    Failures.Add(xf->GetFileName(Index), Error);
  };
  try {
    RunWithProgress(*FDialogs, Caption, [&](TWorkProgress& Progress) {
      xf->Open(FzipFileName, zmRead, {.FromLocalHeaders = FDamaged});
      xf->SetOnPassword(PasswordPrompt(*FDialogs, Progress));
      TryFinally(
          [&] {
            // Lives only for this block, so it is gone before the archive it refers to is closed.
            const TArchiveProgress Reports(*xf, Progress);
            Work(Options);
          },
          [&] {
            // The prompt asks through this run, which ends here.
            xf->SetOnPassword(nullptr);
            xf->Close();
          });
    });
    return true;
  } catch (const EZipAborted&) {
    // Stopping is no error: it is told apart by the return value alone and no message is shown.
    return false;
  }
}

void TForm3::ClearGrid() {
  FListedSizes.clear();
  FEntries->SetEntries(nullptr);
  FEntries->ShowTitles();
  ShowFolder();
}

// The list reads the archive's own headers, which outlive its closing.
void TForm3::ShowZipContents() {
  if (!xf) {
    ClearGrid();
    return;
  }
  try {
    xf->Open(FzipFileName, zmRead, {.FromLocalHeaders = FDamaged});
  } catch (...) {
    // Entries listed earlier must not stay on screen for an archive that can no longer be read.
    ClearGrid();
    throw;
  }
  std::shared_ptr<const std::vector<TZipHeader>> Entries;
  TryFinally([&] { Entries = xf->SharedFileInfos(); }, [&] { xf->Close(); });
  // Filled before the model gets the entries: new rows can change the selection, and ShowCounts
  // then reads these sizes.
  FListedSizes.clear();
  FListedSizes.reserve(Entries->size());
  for (const TZipHeader& Entry : *Entries) {
    FListedSizes.push_back(Entry.UncompressedSize);
  }
  FEntries->ShowTitles();
  FEntries->SetEntries(std::move(Entries));
  // Only after SetEntries, because the widths are measured from the texts now in the list.
  FitColumns();
  ShowFolder();
}

// The names take what room the other columns leave, the method's as wide as its texts.
void TForm3::FitColumns() {
  if (FColumnsChosen) {
    return;
  }
  // Without this flag the resizes below would count as the user's own, and columns would never be
  // fitted again.
  FFittingColumns = true;
  const std::vector<TEntryColumn>& Columns = EntryColumns();
  const int Last = static_cast<int>(Columns.size()) - 1;
  // In a view 800 wide whose last column needs 90, 710 remain. If the columns other than name and
  // last take 310, the name may grow to 400.
  int Room = StringGrid1->viewport()->width() - StringGrid1->ColContentsWidth(Last);
  for (int Col = 0; Col < Last; ++Col) {
    if (Columns[Col].FitsTexts && Col != NameColumn()) {
      StringGrid1->WidenColToContents(Col);
    }
    if (Col != NameColumn()) {
      Room -= StringGrid1->columnWidth(Col);
    }
  }
  // Room can be small or negative in a narrow window; the limit then falls back to the name
  // column's default width.
  StringGrid1->WidenColToContents(NameColumn(), std::max(Room, Columns[NameColumn()].Width));
  // Where the others leave the last column less than its texts, the list scrolls rather than cut
  // them: a narrow screen, or a large scale, shows every column whole.
  StringGrid1->WidenColToContents(Last);
  FFittingColumns = false;
}

}  // namespace corvane
