// Browsing the archive by its folders, one at a time under a path bar, or every entry in one list.
#include <QBoxLayout>
#include <QFileInfo>

#include "ui/EntryListModel.hpp"
#include "ui/ErrorReport.hpp"
#include "ui/PathBar.hpp"
#include "ui/StringGrid.hpp"
#include "ui/UMain.hpp"
#include "ui_UMain.h"

namespace corvane {

// At the window's size a folder tree beside the list would leave the columns no room, so the
// list shows one folder at a time, under a bar with its path. Backspace and Alt+Up go up from
// the list, never from the search box, where Backspace edits.
void TForm3::SetUpBrowsing() {
  FPathBar = new TPathBar(*ui->ActionGoUp, *ui->ActionFlatList, ui->Panel1);
  auto& Layout = static_cast<QBoxLayout&>(*ui->Panel1->layout());
  Layout.insertWidget(Layout.indexOf(StringGrid1), FPathBar);
  FPathBar->hide();
  ui->ActionGoUp->setShortcuts({QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::ALT | Qt::Key_Up)});
  ui->ActionGoUp->setShortcutContext(Qt::WidgetShortcut);
  StringGrid1->addActions({ui->ActionGoUp, ui->ActionFlatList});
  connect(ui->ActionFlatList, &QAction::toggled, this,
          [this] { Guarded(*FDialogs, [&] { ActionFlatListExecute(ui->ActionFlatList); }); });
  connect(FPathBar, &TPathBar::FolderChosen, this,
          [this](const std::u16string& Folder) { FEntries->SetFolderPath(Folder); });
  // The selection may lose rows that the search or a sort leaves out, without a word of its own.
  connect(FEntries, &QAbstractItemModel::layoutChanged, this, [this] { ShowCounts(); });
  connect(FEntries, &TEntryListModel::FolderChanged, this, [this] {
    FitColumns();
    ShowFolder();
  });
}

void TForm3::ActionGoUpExecute(QObject*) {
  if (const std::optional<int> Left = FEntries->GoUp()) {
    StringGrid1->setCurrentIndex(FEntries->index(*Left, 0));
  }
}

void TForm3::ActionFlatListExecute(QObject*) { FEntries->SetFlat(ui->ActionFlatList->isChecked()); }

void TForm3::ShowFolder() {
  FPathBar->setVisible(xf != nullptr);
  ui->ActionGoUp->setEnabled(!FEntries->Flat() && !FEntries->FolderPath().empty());
  FPathBar->ShowFolder(QFileInfo(QString::fromStdU16String(FzipFileName)).fileName(), FEntries->FolderPath(),
                       FEntries->Flat());
  ShowCounts();
}

}  // namespace corvane
