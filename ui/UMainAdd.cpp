// Adding to the archive: files, folders with everything below them, and the question about what
// meets entries of its names.
#include <QFileInfo>

#include "ui/AddPlan.hpp"
#include "ui/ArchiveProgress.hpp"
#include "ui/ExistingQuestion.hpp"
#include "ui/ProgressRun.hpp"
#include "ui/TryFinally.hpp"
#include "ui/UMain.hpp"

namespace corvane {

namespace {

const QString AddingText = QStringLiteral("Añadiendo ficheros...");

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

}  // namespace

void TForm3::ActionAddFolderExecute(QObject* Sender) {
  if (!xf) {
    ActionNuevoZIPExecute(Sender);
    if (!xf) {
      return;
    }
  }
  const QString Folder = FDialogs->SelectDirectory(QStringLiteral("Añadir carpeta"), FLastFolder);
  if (!Folder.isEmpty()) {
    RememberFolder(QFileInfo(Folder).absolutePath());
    bool Closed = false;
    AddToArchive({Folder.toStdU16String()}, asFolderDialog, Closed);
  }
  ShowZipContents();
}

// The names met are the archive's as it is now, not as last listed.
void TForm3::AddToArchive(const std::vector<std::u16string>& Paths, TAddSource Source, bool& Closed) {
  std::vector<TAddGroup> Groups = AddGroups(Paths, FzipFileName, Source);
  std::vector<std::u16string> Names;
  xf->Open(FzipFileName, zmRead, {.FromLocalHeaders = FDamaged});
  TryFinally([&] { Names = xf->FileNames(); }, [&] { xf->Close(); });
  const std::optional<std::vector<TAddBatch>> Batches = AskAboutExisting(*FDialogs, std::move(Groups), Names);
  if (!Batches) {
    return;
  }
  TAddOptions Options;
  Options.SkipFailures = Source == asDrop;
  Options.StoreUnlessSmaller = true;
  try {
    RunWithProgress(*FDialogs, AddingText, [&](TWorkProgress& Progress) {
      ChangeArchive(*xf, FzipFileName, Closed, [&] {
        const TArchiveProgress Reports(*xf, Progress);
        for (const TAddBatch& Batch : *Batches) {
          Options.Existing = Batch.Existing;
          xf->Add(Batch.Items, Options);
        }
      });
    });
  } catch (const EZipAborted&) {
    // A cancelled add lists the archive as it now is.
  }
}

}  // namespace corvane
