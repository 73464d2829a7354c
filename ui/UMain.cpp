#include "ui/UMain.hpp"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStatusTipEvent>
#include <QToolButton>

#include "archive/LocalEntry.hpp"
#include "archive/ZipFormat.hpp"
#include "platform/Paths.hpp"
#include "ui/ArchiveProgress.hpp"
#include "ui/EntryCells.hpp"
#include "ui/EntryFailures.hpp"
#include "ui/ErrorReport.hpp"
#include "ui/LayoutFont.hpp"
#include "ui/OpenDialog.hpp"
#include "ui/PasswordPrompt.hpp"
#include "ui/ProgressRun.hpp"
#include "ui/ReplaceQuestion.hpp"
#include "ui/Resources.hpp"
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
const QString ExtractFailedText = QStringLiteral("Se ha producido un error al extraer los ficheros.");
const QString AddingText = QStringLiteral("Añadiendo ficheros...");
const QString ExtractingText = QStringLiteral("Extrayendo ficheros...");
const QString TestingText = QStringLiteral("Comprobando ficheros...");

// For a failure that concerns no one entry.
QString WithReason(const QString& Heading, const std::exception& Error) {
  return Heading + QStringLiteral("\n\n") + ErrorReportText(QString::fromUtf8(Error.what()));
}

std::u16string ToText(const QString& Value) { return Value.toStdU16String(); }

constexpr uint32_t DroppedFileCount = 0xFFFFFFFF;

// Fetched into room for the whole path: a path cut to fit a fixed buffer would name another file.
std::u16string DroppedFile(HDROP Drop, uint32_t Index) {
  std::u16string Path(DragQueryFileW(Drop, Index, nullptr, 0), u'\0');
  DragQueryFileW(Drop, Index, Path.data(), static_cast<uint32_t>(Path.size() + 1));
  return Path;
}

// Adds to the archive through Work: a cancelled add keeps the files finished before it in a
// complete archive, a failed one leaves the archive as it was. Closed: the archive was opened,
// and is closed again.
template <class TWork>
void ChangeArchive(TZipFile& Zip, const std::u16string& Name, bool& Closed, TWork&& Work) {
  Zip.Open(Name, zmReadWrite);
  try {
    Work();
  } catch (const EZipAborted&) {
    Closed = true;
    Zip.Close();
    throw;
  } catch (...) {
    Closed = true;
    Zip.Discard();
    throw;
  }
  Closed = true;
  Zip.Close();
}

bool IsMouseDown(const QEvent& Event) {
  return Event.type() == QEvent::MouseButtonPress || Event.type() == QEvent::MouseButtonDblClick;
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
  SetUpGrid();
  SetUpStatusBar();
  BindAction(ui->ActionNuevoZIP, &TForm3::ActionNuevoZIPExecute);
  BindAction(ui->ActionAddFiles, &TForm3::ActionAddFilesExecute);
  BindAction(ui->ActionOpen, &TForm3::ActionOpenExecute);
  BindAction(ui->ActionTest, &TForm3::ActionTestExecute);
  BindAction(ui->ActionExtract, &TForm3::ActionExtractExecute);
}

TForm3::~TForm3() = default;

void TForm3::SetUpLook() {
  // Under a style sheet a window's font no longer reaches the children it styles, so every
  // control is given the layout's font itself, in its own weight.
  const QFont Layout = LayoutFont();
  setFont(Layout);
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
}

void TForm3::SetUpToolBar() {
  const std::pair<QToolButton*, QAction*> Buttons[] = {
      {ui->ToolButton1, ui->ActionNuevoZIP}, {ui->ToolButton3, ui->ActionOpen},
      {ui->ToolButton2, ui->ActionAddFiles}, {ui->ToolButton7, ui->ActionExtract},
      {ui->ToolButton5, ui->ActionTest},
  };
  for (const auto& [Button, Action] : Buttons) {
    Button->setDefaultAction(Action);
    Button->installEventFilter(this);
  }
}

void TForm3::SetUpGrid() {
  constexpr int ColWidths[] = {205, 93, 104, 64, 69, 73};
  StringGrid1->SetColCount(static_cast<int>(std::size(ColWidths)));
  StringGrid1->SetRowCount(2);
  StringGrid1->SetFixedRows(1);
  for (int Col = 0; Col < StringGrid1->ColCount(); ++Col) {
    StringGrid1->SetColWidth(Col, ColWidths[Col]);
  }
  StringGrid1->SetDefaultRowHeight(18);
  StringGrid1->setFocus();
}

void TForm3::SetUpStatusBar() {
  ui->StatusBar1->addWidget(ui->StatusBar1Panel0);
  ui->StatusBar1->addWidget(ui->StatusBar1Panel1, 1);
  ui->StatusBar1->installEventFilter(this);
  FWebPageAddress = WebPageAddress();
}

void TForm3::BindAction(QAction* Action, void (TForm3::*Handler)(QObject*)) {
  connect(Action, &QAction::triggered, this,
          [this, Action, Handler] { Guarded(*FDialogs, [&] { (this->*Handler)(Action); }); });
}

bool TForm3::event(QEvent* Event) {
  if (Event->type() == QEvent::StatusTip) {
    ui->StatusBar1Panel0->setText(static_cast<QStatusTipEvent*>(Event)->tip());
    return true;
  }
  return QMainWindow::event(Event);
}

bool TForm3::eventFilter(QObject* Watched, QEvent* Event) {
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
  // The tool buttons show their image only: no tooltips.
  return Event->type() == QEvent::ToolTip || QMainWindow::eventFilter(Watched, Event);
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
    FormShow(this);
  }
}

void TForm3::FormShow(QObject*) {
  QWidget& Hint = *ui->pnlArrastrar;
  originalImageWindowProc = WindowProc(Hint);
  SetWindowProc(Hint, [this](TMessage& Message) { ImageWindowProc(Message); });
  DragAcceptFiles(Hint, true);
}

void TForm3::ImageWindowProc(TMessage& Message) {
  if (Message.Msg == WM_DROPFILES) {
    Guarded(*FDialogs, [&] { DropFiles(Message); });
  } else {
    originalImageWindowProc(Message);
  }
}

// Files that cannot be added, folders among them, are left out without a word.
void TForm3::DropFiles(TMessage& Message) {
  const auto Drop = static_cast<HDROP>(Message.WParam);
  const uint32_t Count = DragQueryFileW(Drop, DroppedFileCount, nullptr, 0);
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
  TAddOptions Options;
  Options.SkipFailures = true;
  // Listed once the archive is closed again, whatever happened before.
  bool Closed = false;
  TryFinally(
      [&] {
        try {
          RunWithProgress(*FDialogs, AddingText, [&](TWorkProgress& Progress) {
            ChangeArchive(*xf, FzipFileName, Closed, [&] { AddFiles(Files, Options, Progress); });
          });
        } catch (const EZipAborted&) {
        }
      },
      [&] {
        if (Closed) {
          ShowZipContents();
        }
      });
}

// On the worker, with xf open for writing.
void TForm3::AddFiles(const std::vector<std::u16string>& Files, const TAddOptions& Options,
                      TWorkProgress& Progress) {
  std::vector<TAddItem> Items;
  for (const std::u16string& File : Files) {
    Items.push_back(LocalFileItem(File, ExtractFileName(File), MethodDeflate));
  }
  const TArchiveProgress Reports(*xf, Progress);
  xf->Add(Items, Options);
}

void TForm3::StatusBar1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (FWebPageAddress) {
    FDialogs->ShellOpen(*FWebPageAddress);
  }
}

// Near the middle of the window's outer size, in Panel1's coordinates.
void TForm3::FormResize(QObject*) {
  const QRect Outer = frameGeometry();
  QWidget* Hint = ui->pnlArrastrar;
  Hint->move(Outer.width() / 2 - Hint->width() / 2, Outer.height() / 2 - Hint->height() / 2);
}

void TForm3::SetZipFileName(const std::u16string& Value) {
  FzipFileName = Value;
  ui->pnlName->setText(Value.empty() ? QStringLiteral("...") : QString::fromStdU16String(Value));
}

// After a failed open or new, the window holds no archive, as at start: no name may stand over
// another archive's entries, and a drop starts a new archive again.
void TForm3::ForgetArchive() {
  xf.reset();
  SetZipFileName(u"");
  ClearGrid();
  ui->pnlArrastrar->show();
}

void TForm3::ForgetOnFailure(const std::function<void()>& Steps) {
  try {
    Steps();
  } catch (const std::exception&) {
    ForgetArchive();
    throw;
  }
}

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
  if (!TZipFile::IsValid(Path)) {
    FDialogs->MessageDlg(InvalidText, InvalidKind);
    return false;
  }
  return true;
}

std::u16string TForm3::NewArchiveName() {
  for (;;) {
    const QString Chosen = FDialogs->ExecuteSaveDialog(*OpenDialogZIP);
    if (Chosen.isEmpty()) {
      return {};
    }
    const std::u16string Name = WithZipExtension(ToText(Chosen));
    const QString Shown = QString::fromStdU16String(Name);
    if (!QFileInfo::exists(Shown) ||
        FDialogs->Question(QStringLiteral("El fichero «%1» ya existe.\n¿Desea reemplazarlo por un "
                                          "archivo comprimido vacío?")
                               .arg(Shown),
                           anYes | anNo) == anYes) {
      return Name;
    }
  }
}

void TForm3::ActionNuevoZIPExecute(QObject*) {
  const std::u16string Name = NewArchiveName();
  if (Name.empty()) {
    return;
  }
  ForgetOnFailure([&] {
    auto Fresh = std::make_unique<TZipFile>();
    Fresh->Open(Name, zmWrite);
    Fresh->Close();
    xf = std::move(Fresh);
    SetZipFileName(Name);
    ShowZipContents();
  });
  ui->pnlArrastrar->hide();
}

void TForm3::ActionOpenExecute(QObject*) {
  OpenDialogZIP->SetOptions(OpenDialogZIP->Options() | ofPathMustExist);
  const QStringList Chosen = FDialogs->ExecuteOpenDialog(*OpenDialogZIP);
  if (Chosen.isEmpty()) {
    return;
  }
  const std::u16string Name = ToText(Chosen.front());
  if (!CheckArchiveFile(Name, InvalidArchiveText, mtError)) {
    ForgetArchive();
    return;
  }
  if (!xf) {
    xf = std::make_unique<TZipFile>();
    ui->pnlArrastrar->hide();
  }
  SetZipFileName(Name);
  ForgetOnFailure([&] { ShowZipContents(); });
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
    std::vector<std::u16string> Files;
    for (const QString& Path : Chosen) {
      Files.push_back(ToText(Path));
    }
    try {
      bool Closed = false;
      RunWithProgress(*FDialogs, AddingText, [&](TWorkProgress& Progress) {
        ChangeArchive(*xf, FzipFileName, Closed, [&] { AddFiles(Files, {}, Progress); });
      });
    } catch (const EZipAborted&) {
      // A cancelled add lists the archive as it now is.
    }
  }
  ShowZipContents();
}

void TForm3::ActionExtractExecute(QObject*) {
  if (!HasArchiveName() || !CheckArchiveFile(FzipFileName, InvalidArchiveText, mtError)) {
    return;
  }
  const QString Folder =
      FDialogs->SelectDirectory(QStringLiteral("Seleccione el directorio para extraer ficheros"));
  if (Folder.isEmpty()) {
    return;
  }
  try {
    xf->Open(FzipFileName, zmRead);
    std::vector<std::u16string> Names;
    TryFinally([&] { Names = xf->FileNames(); }, [&] { xf->Close(); });
    const auto Taken = EntriesToExtract(*FDialogs, QDir(Folder), Names);
    if (!Taken) {
      return;
    }
    TExtractOptions Options;
    Options.Filter = [&Taken](int Index) {
      return static_cast<size_t>(Index) < Taken->size() && (*Taken)[Index];
    };
    TEntryFailures Failures;
    const auto Extract = [&](const TExtractOptions& With) { xf->ExtractAll(ToText(Folder), With); };
    if (!RunOverEntries(ExtractingText, Options, Failures, Extract)) {
      return;
    }
    if (Failures.Empty()) {
      FDialogs->MessageDlg(QStringLiteral("La extracción se ha producido correctamente"), mtInformation);
    } else {
      FDialogs->MessageDlg(Failures.Message(ExtractFailedText, QStringLiteral("Entradas no extraídas")), mtError);
    }
  } catch (const std::exception& Error) {
    FDialogs->MessageDlg(WithReason(ExtractFailedText, Error), mtError);
  }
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
  if (Failures.Empty()) {
    FDialogs->MessageDlg(QStringLiteral("El fichero parece correcto"), mtInformation);
  } else {
    FDialogs->MessageDlg(Failures.Message(LooksWrongText, QStringLiteral("Entradas dañadas")), mtWarning);
  }
}

bool TForm3::RunOverEntries(const QString& Caption, TExtractOptions Options, TEntryFailures& Failures,
                            const std::function<void(const TExtractOptions& Options)>& Work) {
  Options.OnFailure = [&](int Index, const std::exception& Error) {
    Failures.Add(xf->GetFileName(Index), Error);
  };
  try {
    RunWithProgress(*FDialogs, Caption, [&](TWorkProgress& Progress) {
      xf->Open(FzipFileName, zmRead);
      xf->SetOnPassword(PasswordPrompt(*FDialogs));
      TryFinally(
          [&] {
            const TArchiveProgress Reports(*xf, Progress);
            Work(Options);
          },
          [&] { xf->Close(); });
    });
    return true;
  } catch (const EZipAborted&) {
    return false;
  }
}

void TForm3::ClearGrid() {
  for (int Row = 0; Row < StringGrid1->RowCount(); ++Row) {
    StringGrid1->ClearRow(Row);
  }
  StringGrid1->SetRowCount(2);
  StringGrid1->SetFixedRows(1);
  const QString Titles[] = {
      QStringLiteral("Nombre"),     QStringLiteral("Tam. Comprimido"), QStringLiteral("Tam. Descomp."),
      QStringLiteral("Porcentaje"), QStringLiteral("Mod. Date"),       QStringLiteral("Comentario"),
  };
  for (int Col = 0; Col < static_cast<int>(std::size(Titles)); ++Col) {
    StringGrid1->SetCell(Col, 0, Titles[Col]);
  }
}

void TForm3::ShowZipContents() {
  ClearGrid();
  if (!xf) {
    return;
  }
  xf->Open(FzipFileName, zmRead);
  TryFinally(
      [&] {
        for (int Index = 0; Index < xf->FileCount(); ++Index) {
          const QStringList Cells = EntryCells(xf->GetFileInfo(Index));
          for (int Col = 0; Col < Cells.size(); ++Col) {
            StringGrid1->SetCell(Col, Index + 1, Cells[Col]);
          }
        }
      },
      [&] {
        StringGrid1->SetRowCount(xf->FileCount() + 1);
        xf->Close();
      });
}

}  // namespace corvane
