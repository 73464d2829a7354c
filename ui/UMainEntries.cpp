// The window's actions on the entries chosen in the grid: extracting them, opening one, dragging
// them out and deleting them.
#include <QDir>
#include <QTemporaryDir>

#include "ui/ArchiveProgress.hpp"
#include "ui/DraggedFiles.hpp"
#include "ui/ProgressRun.hpp"
#include "ui/StringGrid.hpp"
#include "ui/TryFinally.hpp"
#include "ui/UMain.hpp"

namespace corvane {

namespace {

const QString DeletingText = QStringLiteral("Eliminando entradas...");

}  // namespace

void TForm3::ActionExtractSelectedExecute(QObject*) {
  if (const std::vector<int> Entries = SelectedEntries(); !Entries.empty()) {
    ExtractEntries(Entries);
  }
}

std::optional<QList<QUrl>> TForm3::ExtractToScratch(const std::vector<int>& Entries) {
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
  std::vector<bool> Taken(FListedNames.size(), false);
  QStringList Names;
  for (const int Index : Entries) {
    Taken[Index] = true;
    Names << QString::fromStdU16String(FListedNames[Index]);
  }
  if (!ExtractReporting(Folder, Taken)) {
    return std::nullopt;
  }
  return ExtractedFiles(QDir(Folder), Names);
}

std::vector<int> TForm3::SelectedEntries() const {
  std::vector<int> Entries;
  for (const int Row : StringGrid1->SelectedRows()) {
    if (static_cast<size_t>(Row - 1) < FListedNames.size()) {
      Entries.push_back(Row - 1);
    }
  }
  return Entries;
}

void TForm3::OpenEntry(int Row) {
  if (static_cast<size_t>(Row - 1) >= FListedNames.size()) {
    return;
  }
  const auto Files = ExtractToScratch({Row - 1});
  if (!Files || Files->isEmpty()) {
    return;
  }
  if (!FDialogs->ShellOpen(Files->front())) {
    FDialogs->MessageDlg(QStringLiteral("No hay ninguna aplicación que abra «%1».")
                             .arg(QString::fromStdU16String(FListedNames[Row - 1])),
                         mtError);
  }
}

void TForm3::DragEntries() {
  const std::vector<int> Entries = SelectedEntries();
  if (Entries.empty()) {
    return;
  }
  if (const auto Files = ExtractToScratch(Entries); Files && !Files->isEmpty()) {
    FDialogs->DragFiles(*StringGrid1, *Files);
  }
}

// After a question: what goes cannot be had back. A failed or cancelled delete leaves the archive
// as it was.
void TForm3::ActionDeleteExecute(QObject*) {
  const std::vector<int> Entries = SelectedEntries();
  if (!xf || Entries.empty()) {
    return;
  }
  const QString Text =
      Entries.size() == 1
          ? QStringLiteral("¿Desea eliminar «%1» del archivo comprimido?")
                .arg(QString::fromStdU16String(FListedNames[Entries.front()]))
          : QStringLiteral("¿Desea eliminar del archivo comprimido las %1 entradas seleccionadas?")
                .arg(Entries.size());
  if (FDialogs->Question(Text, anYes | anNo) != anYes) {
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
