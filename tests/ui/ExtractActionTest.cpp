#include <QDir>

#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

using ExtractAction = TWindowTest;

const QString ZipDialog = QStringLiteral("dialog: Nombre del fichero ZIP");
const QString FolderDialog = QStringLiteral("folder: Seleccione el directorio para extraer ficheros");
const QString InvalidArchive = QStringLiteral(
    "error: Error al abrir el fichero. Parece que es incorrecto o está corrupto.");
const QString Extracted = QStringLiteral("information: La extracción se ha producido correctamente");
const QString Failed = QStringLiteral("error: Se ha producido un error al extraer los ficheros.");

class ExtractFromListed : public TWindowTest {
protected:
  ExtractFromListed() {
    WriteArchive(PathOf("two.zip"), {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
    Dialogs.FileAnswers = {{PathOf("two.zip")}};
    Trigger("ActionOpen");
    Dialogs.Shown.clear();
  }
};

TEST_F(ExtractFromListed, ExtractsEverythingIntoTheChosenFolder) {
  QDir().mkdir(PathOf("out"));
  Dialogs.FolderAnswers = {PathOf("out")};
  Trigger("ActionExtract");
  EXPECT_EQ(Dialogs.Shown, (QStringList{FolderDialog, Extracted}));
  EXPECT_EQ(ReadFile(PathOf("out/a.txt")), "alpha");
  EXPECT_EQ(ReadFile(PathOf("out/sub/b.txt")), "beta");
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

TEST_F(ExtractFromListed, CancelledFolderEndsTheAction) {
  Trigger("ActionExtract");
  EXPECT_EQ(Dialogs.Shown, QStringList{FolderDialog});
}

TEST_F(ExtractFromListed, FailureShowsItsOwnMessageAndClosesTheArchive) {
  WriteFile(PathOf("blocker"), "a file, not a folder");
  Dialogs.FolderAnswers = {PathOf("blocker")};
  Trigger("ActionExtract");
  EXPECT_EQ(Dialogs.Shown, (QStringList{FolderDialog, Failed}));
  EXPECT_EQ(xf()->Mode(), zmClosed);
  EXPECT_EQ(BodyRows().size(), 2u);  // list unchanged
}

TEST_F(ExtractFromListed, InvalidFileIsRefusedBeforeTheFolderDialog) {
  WriteFile(PathOf("two.zip"), "no longer an archive");
  Trigger("ActionExtract");
  EXPECT_EQ(Dialogs.Shown, QStringList{InvalidArchive});
}

TEST_F(ExtractAction, WithoutANameOpensFirstAndEndsWhenCancelled) {
  Trigger("ActionExtract");
  EXPECT_EQ(Dialogs.Shown, QStringList{ZipDialog});
}

TEST_F(ExtractAction, WithoutANameAnInvalidFileGetsOneMessage) {
  WriteFile(PathOf("notes.txt"), "just text");
  Dialogs.FileAnswers = {{PathOf("notes.txt")}};
  Trigger("ActionExtract");
  EXPECT_EQ(Dialogs.Shown, (QStringList{ZipDialog, InvalidArchive}));
}

TEST_F(ExtractFromListed, SaysThatAnArchiveThatIsGoneDoesNotExist) {
  QFile::remove(PathOf("two.zip"));
  Trigger("ActionExtract");
  EXPECT_EQ(Dialogs.Shown, QStringList{"error: El fichero «" + PathOf("two.zip") + "» no existe."});
}

}  // namespace
}  // namespace corvane
