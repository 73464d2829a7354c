// The archive browser: one archive at a time, listed in a grid, driven by five actions.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QUrl>

#include "archive/ZipFile.hpp"
#include "ui/Dialogs.hpp"
#include "ui/WindowMessage.hpp"

namespace corvane {

namespace Ui {
class TForm3;
}

class TEntryFailures;
class TOpenDialog;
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

  void FormShow(QObject* Sender);
  void FormResize(QObject* Sender);
  void StatusBar1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

protected:
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  void SetUpToolBar();
  void SetUpLook();
  void SetUpGrid();
  void SetUpStatusBar();
  void BindAction(QAction* Action, void (TForm3::*Handler)(QObject*));

  void SetZipFileName(const std::u16string& Value);
  void ForgetArchive();
  // Runs Steps, the last of an open or a new; when they fail, the window forgets the archive.
  void ForgetOnFailure(const std::function<void()>& Steps);
  // Whether there is an archive to work on, once the open action has run when there was none.
  bool HasArchiveName();
  // Whether Path is there and reads as an archive; otherwise one message says which it is not,
  // InvalidText of InvalidKind for a file that is no archive.
  bool CheckArchiveFile(const std::u16string& Path, const QString& InvalidText, TMsgDlgType InvalidKind);
  // The new archive's name, ".zip" and all; the save dialog comes back while the user declines
  // to replace an existing file. Empty when the user cancels.
  std::u16string NewArchiveName();
  void AddFiles(const std::vector<std::u16string>& Files, const TAddOptions& Options, TWorkProgress& Progress);
  // Work on xf's entries, open for reading, under the progress dialog with Caption: the entries
  // that fail are named in Failures and the others go on. False when the user cancelled.
  bool RunOverEntries(const QString& Caption, TExtractOptions Options, TEntryFailures& Failures,
                      const std::function<void(const TExtractOptions& Options)>& Work);
  void ClearGrid();
  void ShowZipContents();
  void ImageWindowProc(TMessage& Message);
  void DropFiles(TMessage& Message);

  std::unique_ptr<Ui::TForm3> ui;
  std::unique_ptr<TDialogs> FDialogs;
  TStringGrid* StringGrid1;
  TOpenDialog* OpenDialog1;
  TOpenDialog* OpenDialogZIP;
  std::optional<QUrl> FWebPageAddress;

  std::unique_ptr<TZipFile> xf;
  std::u16string FzipFileName;
  TWndMethod originalImageWindowProc;

  friend struct TForm3TestAccess;
};

}  // namespace corvane
