// The window's actions on the entries chosen in the grid: extracting them, opening one, dragging
// them out and deleting them.
#include <QDir>
#include <QTemporaryDir>

#include "ui/ArchiveProgress.hpp"
#include "ui/DraggedFiles.hpp"
#include "ui/EntryListModel.hpp"
#include "ui/ProgressRun.hpp"
#include "ui/StringGrid.hpp"
#include "ui/TryFinally.hpp"
#include "ui/UMain.hpp"

namespace corvane {

namespace {

const QString DeletingText = QStringLiteral("Eliminando entradas...");

// The question before Entries go, the Rows chosen standing for them; it names what a folder's
// row takes with it.
QString DeleteQuestion(const TEntryListModel& List, const std::vector<int>& Rows, const std::vector<int>& Entries) {
  const QString First = List.NameOf(Rows.front());
  if (Entries.size() == 1) {
    return QStringLiteral("¿Desea eliminar «%1» del archivo comprimido?").arg(First);
  }
  if (Rows.size() == 1) {
    return QStringLiteral(
               "¿Desea eliminar del archivo comprimido la carpeta «%1» con todo lo que contiene, "
               "%2 entradas?")
        .arg(First)
        .arg(Entries.size());
  }
  if (Rows.size() == Entries.size()) {
    return QStringLiteral("¿Desea eliminar del archivo comprimido las %1 entradas seleccionadas?")
        .arg(Entries.size());
  }
  return QStringLiteral(
             "¿Desea eliminar del archivo comprimido las %1 entradas seleccionadas con todo lo que "
             "contienen sus carpetas, %2 entradas?")
      .arg(Rows.size())
      .arg(Entries.size());
}

}  // namespace

void TForm3::ActionExtractSelectedExecute(QObject*) {
  if (const std::vector<int> Entries = ChosenEntries(); !Entries.empty()) {
    ExtractEntries(Entries);
  }
}

std::optional<QList<QUrl>> TForm3::ExtractToScratch(const std::vector<int>& Rows) {
  if (!CheckOpenableArchive()) {
    return std::nullopt;
  }
  if (!FScratch) {
    FScratch = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("corvane-XXXXXX")));
  }
  // A folder of its own for each: an entry opened a second time does not replace the first copy.
  const QString Folder = FScratch->filePath(QString::number(++FScratchCount));
  if (!FScratch->isValid() || !QDir().mkpath(Folder)) {
    FDialogs->MessageDlg(QStringLiteral("No se ha podido crear una carpeta temporal para extraer las entradas."),
                         mtError);
    return std::nullopt;
  }
  std::vector<bool> Taken(FEntries->EntryCount(), false);
  for (const int Index : FEntries->EntriesOf(Rows)) {
    Taken[Index] = true;
  }
  QStringList Names;
  for (const int Row : Rows) {
    Names << FEntries->NameOf(Row);
  }
  if (!ExtractReporting(Folder, Taken)) {
    return std::nullopt;
  }
  return ExtractedFiles(QDir(Folder), Names);
}

std::vector<int> TForm3::ChosenEntries() const { return FEntries->EntriesOf(StringGrid1->SelectedRows()); }

// A folder's row, browsing by folders, lists the folder; any other row opens what it stands for.
void TForm3::OpenEntry(int Row) {
  if (FEntries->EnterFolder(Row) || FEntries->EntriesOf({Row}).empty()) {
    return;
  }
  const auto Files = ExtractToScratch({Row});
  if (!Files || Files->isEmpty()) {
    return;
  }
  if (!FDialogs->ShellOpen(Files->front())) {
    FDialogs->MessageDlg(QStringLiteral("No hay ninguna aplicación que abra «%1».").arg(FEntries->NameOf(Row)),
                         mtError);
  }
}

void TForm3::DragEntries() {
  const std::vector<int> Rows = StringGrid1->SelectedRows();
  if (FEntries->EntriesOf(Rows).empty()) {
    return;
  }
  if (const auto Files = ExtractToScratch(Rows); Files && !Files->isEmpty()) {
    FDialogs->DragFiles(*StringGrid1, *Files);
  }
}

// After a question: what goes cannot be had back. A failed or cancelled delete leaves the archive
// as it was.
void TForm3::ActionDeleteExecute(QObject*) {
  const std::vector<int> Rows = StringGrid1->SelectedRows();
  const std::vector<int> Entries = FEntries->EntriesOf(Rows);
  if (!xf || Entries.empty()) {
    return;
  }
  if (FDialogs->Question(DeleteQuestion(*FEntries, Rows, Entries), anYes | anNo) != anYes) {
    return;
  }
  bool Opened = false;
  TryFinally(
      [&] {
        try {
          RunWithProgress(*FDialogs, DeletingText, [&](TWorkProgress& Progress) {
            xf->Open(FzipFileName, zmReadWrite);
            Opened = true;
            try {
              const TArchiveProgress Reports(*xf, Progress);
              xf->Delete(Entries);
            } catch (...) {
              xf->Discard();
              throw;
            }
            xf->Close();
          });
        } catch (const EZipAborted&) {
        }
      },
      [&] {
        if (Opened) {
          ShowZipContents();
        }
      });
}

}  // namespace corvane
