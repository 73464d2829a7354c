// The archive browser: one archive at a time, listed in a grid, driven by its actions: five on the
// tool bar, extracting, opening, dragging out and deleting the entries chosen in the grid.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFrame>
#include <QMenu>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QUrl>

#include "archive/ZipFile.hpp"
#include "ui/AddPlan.hpp"
#include "ui/Dialogs.hpp"
#include "ui/WindowMessage.hpp"

namespace corvane {

namespace Ui {
class TForm3;
}

class TEntryFailures;
class TEntryListModel;
class TOpenDialog;
class TPathBar;
class TStringGrid;
class TWorkProgress;

class TForm3 : public QMainWindow {
  Q_OBJECT

public:
  explicit TForm3(std::unique_ptr<TDialogs> Dialogs, QWidget* Parent = nullptr);
  ~TForm3() override;

  void ActionNuevoZIPExecute(QObject* Sender);
  void ActionOpenExecute(QObject* Sender);
  void ActionAddFilesExecute(QObject* Sender);
  void ActionExtractExecute(QObject* Sender);
  void ActionTestExecute(QObject* Sender);
  void ActionExtractSelectedExecute(QObject* Sender);
  void ActionDeleteExecute(QObject* Sender);
  void ActionAboutExecute(QObject* Sender);
  void ActionQuitExecute(QObject* Sender);
  void ActionFindExecute(QObject* Sender);
  void ActionCloseExecute(QObject* Sender);
  void ActionAddFolderExecute(QObject* Sender);
  void ActionPropertiesExecute(QObject* Sender);
  void ActionArchivePropertiesExecute(QObject* Sender);
  void ActionExtractHereExecute(QObject* Sender);
  void ActionExtractToFolderExecute(QObject* Sender);
  void ActionMenuExecute(QObject* Sender);
  void ActionGoUpExecute(QObject* Sender);
  void ActionFlatListExecute(QObject* Sender);

  // Opens and lists the archive at Path, as the open action does with the file chosen.
  void OpenArchive(const QString& Path);

  void FormShow(QObject* Sender);
  void FormResize(QObject* Sender);
  void StatusBar1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

protected:
  void closeEvent(QCloseEvent* Event) override;
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  void SetUpToolBar();
  void SetUpLook();
  void SetUpGrid();
  void SetUpStatusBar();
  void SetUpEntryActions();
  void SetUpFilter();
  void SetUpBrowsing();
  void BindAction(QAction* Action, void (TForm3::*Handler)(QObject*));
  void SetUpMenus();
  // Shows the list's context menu at At, in global coordinates.
  void ShowEntryMenu(const QPoint& At);
  // Whether Event, sent to the list, is a key that opens its context menu, which it then shows.
  bool EntryMenuKey(const QEvent& Event);
  void ShowRecentArchives();
  // Among the archives opened last, first.
  void RememberArchive(const std::u16string& Name);
  // The folder beside the archive named after it, which "Extraer en «NOMBRE»/" extracts into.
  QString ExtractedFolder() const;
  // The captions that name the archive.
  void ShowArchiveInActions();
  // No larger than the screen's free area and inside it, the list no wider than it leaves room for.
  void FitScreen();
  void RestoreSettings();
  void SaveSettings() const;
  // The folder the dialogs open on next.
  void RememberFolder(const QString& Folder);

  void SetZipFileName(const std::u16string& Value);
  void OpenZipFile(const std::u16string& Name);
  // Without an archive the hint panel takes the drops; with one, the whole window does.
  void ShowDropHint(bool Show);
  void ShowDropHighlight(bool Over);
  void ForgetArchive();
  // Runs Steps, the last of an open or a new; when they fail, the window forgets the archive.
  void ForgetOnFailure(const std::function<void()>& Steps);
  // Whether there is an archive to work on, once the open action has run when there was none.
  bool HasArchiveName();
  // Whether Path is there and reads as an archive; otherwise one message says which it is not,
  // InvalidText of InvalidKind for a file that is no archive.
  bool CheckArchiveFile(const std::u16string& Path, const QString& InvalidText, TMsgDlgType InvalidKind);
  // The archive named in the window, as extracting it needs.
  bool CheckOpenableArchive();
  // The new archive's name, ".zip" and all; the save dialog comes back while the user declines
  // to replace an existing file. Empty when the user cancels.
  std::u16string NewArchiveName();
  // Adds the files and folders at Paths, after asking about those that meet entries of their
  // names, under the progress dialog; a cancel keeps what was added before it. A drop leaves out
  // what cannot be added. Closed: the archive was opened for the change and is closed again.
  void AddToArchive(const std::vector<std::u16string>& Paths, TAddSource Source, bool& Closed);
  // Work on xf's entries, open for reading, under the progress dialog with Caption: the entries
  // that fail are named in Failures and the others go on. False when the user cancelled.
  bool RunOverEntries(const QString& Caption, TExtractOptions Options, TEntryFailures& Failures,
                      const std::function<void(const TExtractOptions& Options)>& Work);
  // Asks for a folder and extracts Entries there, all of them when none are given.
  void ExtractEntries(const std::optional<std::vector<int>>& Entries);
  // Extracts Entries into Folder, asking about the files they would replace, and says how it went.
  void ExtractInto(const QString& Folder, const std::optional<std::vector<int>>& Entries);
  // Extracts the entries Taken marks into Folder; false, the failures reported, unless every one
  // came out.
  bool ExtractReporting(const QString& Folder, const std::vector<bool>& Taken);
  // What the grid's Rows stand for extracted into a fresh folder of the window's own, which goes
  // with the window: the files and folders the rows made. None when the user cancelled or an
  // entry failed.
  std::optional<QList<QUrl>> ExtractToScratch(const std::vector<int>& Rows);
  // The entries that the selected rows stand for, a folder's row with everything below it.
  std::vector<int> ChosenEntries() const;
  void OpenEntry(int Row);
  void ShowCounts();
  void DragEntries();
  void ClearGrid();
  void ShowZipContents();
  // The path bar and the counts for the folder listed, or the flat list.
  void ShowFolder();
  // Widens the columns that the listing's texts do not fit, unless the user has set the widths.
  void FitColumns();
  void ImageWindowProc(TMessage& Message);
  void DropFiles(TMessage& Message);

  std::unique_ptr<Ui::TForm3> ui;
  std::unique_ptr<TDialogs> FDialogs;
  TStringGrid* StringGrid1;
  TEntryListModel* FEntries;
  TPathBar* FPathBar = nullptr;
  TOpenDialog* OpenDialog1;
  TOpenDialog* OpenDialogZIP;
  std::optional<QUrl> FWebPageAddress;
  QFrame* FDropHighlight = nullptr;
  QMenu* FMainMenu = nullptr;
  QMenu* FRecentMenu = nullptr;
  QAction* FEntryMenuSeparator = nullptr;
  int FListMinimumWidth = 0;  // as the layout gives it, where the screen has room

  std::unique_ptr<TZipFile> xf;
  std::u16string FzipFileName;
  // The archive has no readable directory and is read from its local headers, as the user chose.
  bool FDamaged = false;
  TWndMethod originalImageWindowProc;
  // The uncompressed sizes of the entries as last listed.
  std::vector<uint64_t> FListedSizes;
  // The hint the status bar shows while the pointer rests on a control; the counts otherwise.
  QString FHint;
  QString FLastFolder;
  bool FColumnsChosen = false;  // by the user, or remembered from an earlier run
  bool FFittingColumns = false;
  std::unique_ptr<QTemporaryDir> FScratch;
  int FScratchCount = 0;

  friend struct TForm3TestAccess;
};

}  // namespace corvane
