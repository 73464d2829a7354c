// The window's menus: the menu button's, with every action and the archives opened last, and
// the list's context menu, by the mouse or the keyboard; and the actions only they offer: the
// properties of the archive and of an entry, and extracting beside the archive.
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>

#include "archive/EntryInfo.hpp"
#include "ui/EntryListModel.hpp"
#include "ui/ErrorReport.hpp"
#include "ui/PropertiesText.hpp"
#include "ui/RecentArchives.hpp"
#include "ui/StringGrid.hpp"
#include "ui/TryFinally.hpp"
#include "ui/UMain.hpp"
#include "ui_UMain.h"

namespace corvane {

namespace {

// A link's target is a path: anything longer is no target worth reading whole.
constexpr uint64_t MaxLinkTargetSize = 64 * 1024;

// Each call makes a new action because a menu lists a given action only once: adding one separator
// again would move it instead of repeating it. Owner is its parent and deletes it.
QAction* Separator(QObject* Owner) {
  auto* Action = new QAction(Owner);
  Action->setSeparator(true);
  return Action;
}

// The modifiers are compared whole, so Ctrl+Shift+F10 does not count, and plain F10 is left to the
// action that opens the main menu. The cast to QKeyEvent is valid only after the check of the
// type.
bool IsContextMenuKey(const QEvent& Event) {
  if (Event.type() != QEvent::KeyPress) {
    return false;
  }
  const auto& Key = static_cast<const QKeyEvent&>(Event);
  return (Key.key() == Qt::Key_Menu && Key.modifiers() == Qt::NoModifier) ||
         (Key.key() == Qt::Key_F10 && Key.modifiers() == Qt::ShiftModifier);
}

}  // namespace

void TForm3::SetUpMenus() {
  BindAction(ui->ActionProperties, &TForm3::ActionPropertiesExecute);
  BindAction(ui->ActionArchiveProperties, &TForm3::ActionArchivePropertiesExecute);
  BindAction(ui->ActionExtractHere, &TForm3::ActionExtractHereExecute);
  BindAction(ui->ActionExtractToFolder, &TForm3::ActionExtractToFolderExecute);

  FEntryMenuSeparator = Separator(this);
  FRecentMenu = new QMenu(QStringLiteral("Abiertos &recientemente"), this);
  FRecentMenu->setObjectName(QStringLiteral("RecentMenu"));
  // Needs FRecentMenu to exist, and fills it now so that its enabled state is right before the
  // main menu is first shown.
  ShowRecentArchives();

  FMainMenu = new QMenu(this);
  FMainMenu->setObjectName(QStringLiteral("MainMenu"));
  FMainMenu->addActions({ui->ActionNuevoZIP, ui->ActionOpen});
  FMainMenu->addMenu(FRecentMenu);
  FMainMenu->addActions({Separator(this), ui->ActionAddFiles, ui->ActionAddFolder, Separator(this),
                         ui->ActionExtract, ui->ActionExtractSelected, ui->ActionExtractHere,
                         ui->ActionExtractToFolder, Separator(this), ui->ActionTest, ui->ActionDelete,
                         ui->ActionArchiveProperties, Separator(this), ui->ActionFind, ui->ActionGoUp,
                         ui->ActionFlatList, ui->ActionClose,
                         Separator(this), ui->ActionAbout, ui->ActionQuit});
  ui->ToolButtonMenu->setMenu(FMainMenu);
  // Read again each time: another window may have opened an archive meanwhile.
  connect(FMainMenu, &QMenu::aboutToShow, this, [this] { ShowRecentArchives(); });

  auto* OpenMenu = new QAction(this);
  OpenMenu->setObjectName(QStringLiteral("ActionMenu"));
  OpenMenu->setShortcut(Qt::Key_F10);
  BindAction(OpenMenu, &TForm3::ActionMenuExecute);
  // OpenMenu stands in no menu and on no button, so F10 works only because the window itself holds
  // the action.
  addActions({OpenMenu, ui->ActionProperties, ui->ActionArchiveProperties, ui->ActionExtractHere,
              ui->ActionExtractToFolder});

  StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
    Guarded(*FDialogs, [&] { ShowEntryMenu(StringGrid1->viewport()->mapToGlobal(At)); });
  });
  // The list's key presses pass through the window's eventFilter before the list handles them.
  StringGrid1->installEventFilter(this);
  ShowArchiveInActions();
}

void TForm3::ActionMenuExecute(QObject*) {
  const QWidget& Button = *ui->ToolButtonMenu;
  // PopupMenu is handed the actions and not FMainMenu itself, so the refresh tied to that menu's
  // aboutToShow cannot be relied on here.
  ShowRecentArchives();
  FDialogs->PopupMenu(FMainMenu->actions(), Button.mapToGlobal(QPoint(0, Button.height())));
}

// From the keyboard the menu stands below the current row, where the user is looking.
bool TForm3::EntryMenuKey(const QEvent& Event) {
  if (!IsContextMenuKey(Event)) {
    return false;
  }
  const QRect Row = StringGrid1->visualRect(StringGrid1->currentIndex());
  // A row 20 pixels high whose top left is at (0, 40) has its bottom left at (0, 59), which puts
  // the menu at (20, 59) in the viewport. Without a current row the rectangle is invalid and the
  // menu opens at the viewport's corner.
  const QPoint At = Row.isValid() ? Row.bottomLeft() + QPoint(Row.height(), 0) : QPoint(0, 0);
  Guarded(*FDialogs, [&] { ShowEntryMenu(StringGrid1->viewport()->mapToGlobal(At)); });
  return true;
}

// The separator is a member made once in SetUpMenus, so showing the menu again and again adds no
// new objects to the window.
void TForm3::ShowEntryMenu(const QPoint& At) {
  FDialogs->PopupMenu({ui->ActionExtractSelected, ui->ActionDelete, FEntryMenuSeparator, ui->ActionProperties,
                       ui->ActionArchiveProperties},
                      At);
}

// The items go later: this may run from one of them.
void TForm3::ShowRecentArchives() {
  // actions() returns a copy of the list, so taking items out of the menu does not disturb the
  // loop.
  for (QAction* Item : FRecentMenu->actions()) {
    FRecentMenu->removeAction(Item);
    Item->deleteLater();
  }
  const QStringList Recent = RecentArchives();
  for (int Nth = 0; Nth < Recent.size(); ++Nth) {
    const QString Path = Recent[Nth];
    QAction* Item = FRecentMenu->addAction(QStringLiteral("&%1 %2").arg(Nth + 1).arg(QFileInfo(Path).fileName()));
    Item->setStatusTip(Path);
    // Path is captured by value because the item outlives this call. The file is looked for after
    // the attempt to open it, and only a missing one is dropped from the list: an archive that is
    // there but fails to open keeps its place.
    connect(Item, &QAction::triggered, this, [this, Path] {
      OpenArchive(Path);
      if (!QFileInfo::exists(Path)) {
        ForgetRecentArchive(Path);
        ShowRecentArchives();
      }
    });
  }
  FRecentMenu->addSeparator();
  connect(FRecentMenu->addAction(QStringLiteral("&Vaciar la lista")), &QAction::triggered, this, [this] {
    ClearRecentArchives();
    ShowRecentArchives();
  });
  // The menu is never empty, as it has the separator and the clearing item, so the stored list
  // decides whether it can be opened.
  FRecentMenu->menuAction()->setEnabled(!Recent.isEmpty());
}

void TForm3::RememberArchive(const std::u16string& Name) {
  RememberRecentArchive(QString::fromStdU16String(Name));
  ShowRecentArchives();
}

// Only the last extension goes: "/tmp/a.b.zip" gives "/tmp/a.b", while "/tmp/copia" gives
// "/tmp/copia (extraído)".
QString TForm3::ExtractedFolder() const {
  const QFileInfo Archive(QString::fromStdU16String(FzipFileName));
  // An archive without an extension has its own name taken.
  const QString Name = Archive.suffix().isEmpty() ? Archive.fileName() + QStringLiteral(" (extraído)")
                                                  : Archive.completeBaseName();
  return Archive.dir().filePath(Name);
}

// The caption takes its name from ExtractedFolder, as the extraction does, so the two agree. It
// has to run again whenever FzipFileName changes.
void TForm3::ShowArchiveInActions() {
  ui->ActionExtractToFolder->setText(
      FzipFileName.empty() ? QStringLiteral("Extraer en una carpeta con su nombre")
                           : QStringLiteral("Extraer en «%1»/").arg(QFileInfo(ExtractedFolder()).fileName()));
}

void TForm3::ActionExtractHereExecute(QObject*) {
  // HasArchiveName may run the open action and so set FzipFileName, which is why the name is read
  // only after it. The nullopt stands for all entries.
  if (HasArchiveName() && CheckOpenableArchive()) {
    ExtractInto(QFileInfo(QString::fromStdU16String(FzipFileName)).absolutePath(), std::nullopt);
  }
}

void TForm3::ActionExtractToFolderExecute(QObject*) {
  if (!HasArchiveName() || !CheckOpenableArchive()) {
    return;
  }
  const QString Folder = ExtractedFolder();
  // mkpath also succeeds when the folder is already there, so a second extraction goes into the
  // same folder and ExtractInto asks about the files it would replace.
  if (!QDir().mkpath(Folder)) {
    FDialogs->MessageDlg(QStringLiteral("No se ha podido crear la carpeta «%1».").arg(Folder), mtError);
    return;
  }
  ExtractInto(Folder, std::nullopt);
}

void TForm3::ActionArchivePropertiesExecute(QObject*) {
  if (!xf) {
    return;
  }
  TArchiveFacts Facts;
  Facts.Path = QString::fromStdU16String(FzipFileName);
  Facts.FileSize = static_cast<uint64_t>(QFileInfo(Facts.Path).size());
  // An archive without a readable directory has to be opened from its local headers here too, as
  // it was for the listing.
  xf->Open(FzipFileName, zmRead, {.FromLocalHeaders = FDamaged});
  // The archive is closed even when a read throws, and the properties are shown only after that,
  // from the facts gathered.
  TryFinally(
      [&] {
        Facts.Entries = xf->FileInfos();
        Facts.Comment = QString::fromStdU16String(xf->Comment());
        Facts.Recovery = xf->Recovery();
      },
      [&] { xf->Close(); });
  FDialogs->ShowProperties(ArchivePropertiesTitle(Facts.Path), ArchiveProperties(Facts));
}

// The entry of the first row selected that shows one; the archive's own where none does.
void TForm3::ActionPropertiesExecute(QObject* Sender) {
  std::vector<int> Entries;
  for (const int Row : StringGrid1->SelectedRows()) {
    if (const std::optional<int> Entry = FEntries->EntryOf(Row)) {
      Entries.push_back(*Entry);
      break;
    }
  }
  // Without an archive this path shows nothing, since the method called returns at its own check
  // of xf.
  if (!xf || Entries.empty()) {
    ActionArchivePropertiesExecute(Sender);
    return;
  }
  TZipHeader Entry;
  std::optional<QString> LinkTarget;
  xf->Open(FzipFileName, zmRead, {.FromLocalHeaders = FDamaged});
  TryFinally(
      [&] {
        Entry = xf->GetFileInfo(Entries.front());
        // The limit is checked against the size in the entry's header before anything is read:
        // 65536 bytes are still read, 65537 are not, and LinkTarget then stays unset.
        if (IsLinkEntry(Entry) && Entry.UncompressedSize <= MaxLinkTargetSize) {
          try {
            TBytes Target;
            xf->Read(Entries.front(), Target);
            LinkTarget = QString::fromUtf8(reinterpret_cast<const char*>(Target.data()),
                                           static_cast<qsizetype>(Target.size()));
          } catch (const std::exception& Error) {
            // A target that cannot be read is replaced by the reason, so the entry's other
            // properties still show. A failure of GetFileInfo is not caught here and leaves the
            // method once the archive is closed.
            LinkTarget = QStringLiteral("(no se puede leer: %1)").arg(ErrorReportText(QString::fromUtf8(Error.what())));
          }
        }
      },
      [&] { xf->Close(); });
  FDialogs->ShowProperties(EntryPropertiesTitle(Entry), EntryProperties(Entry, LinkTarget));
}

}  // namespace corvane
