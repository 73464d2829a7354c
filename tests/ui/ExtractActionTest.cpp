/*
 * Extracts whole archives into a chosen folder and checks both the dialogs shown and the files
 * left on disk. Tests queue answers, trigger ActionExtract and compare the record of dialogs in
 * order: the archive is checked first, then the folder is asked for, then come the questions about
 * existing files, and the result is last. The fixtures build on one another, from a listed archive
 * to a target folder with changed copies and then to a table of replace answers.
 */
#include <deque>

#include <QDir>

#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

using ExtractAction = TWindowTest;

const QString ZipDialog = QStringLiteral("dialog: Nombre del fichero ZIP");
const QString InvalidArchive =
    QStringLiteral("error: Error al abrir el fichero. Parece que es incorrecto o está corrupto.");
const QString Failed = QStringLiteral("error: Se ha producido un error al extraer los ficheros.");

class ExtractFromListed : public TWindowTest {
protected:
  ExtractFromListed() {
    WriteArchive(PathOf("two.zip"), {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
    Dialogs.FileAnswers = {{PathOf("two.zip")}};
    Trigger("ActionOpen");
    // The opening above has recorded its own dialog; clearing it lets the tests compare only what
    // the extraction shows.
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
  // The archive object outlives the action, but it must not keep the file open.
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

TEST_F(ExtractFromListed, CancelledFolderEndsTheAction) {
  // No folder answer is queued, and the scripted dialogs take that as a cancel.
  Trigger("ActionExtract");
  EXPECT_EQ(Dialogs.Shown, QStringList{FolderDialog});
}

TEST_F(ExtractFromListed, FailureNamesEveryEntryAndClosesTheArchive) {
  // A plain file bears the name of the target folder, so nothing can be created below it and both
  // entries fail.
  WriteFile(PathOf("blocker"), "a file, not a folder");
  Dialogs.FolderAnswers = {PathOf("blocker")};
  Trigger("ActionExtract");
  ASSERT_EQ(Dialogs.Shown.size(), 2);
  const QStringList Lines = Dialogs.Shown[1].split(u'\n');
  // Heading, blank line, count and one line for each of the two entries: 3 + 2 = 5.
  ASSERT_EQ(Lines.size(), 5) << Dialogs.Shown[1].toStdString();
  EXPECT_EQ(Lines[0], Failed);
  EXPECT_EQ(Lines[2], "Entradas no extraídas: 2");
  EXPECT_TRUE(Lines[3].startsWith("a.txt: ")) << Lines[3].toStdString();
  EXPECT_TRUE(Lines[4].startsWith("sub/b.txt: ")) << Lines[4].toStdString();
  EXPECT_EQ(xf()->Mode(), zmClosed);
  EXPECT_EQ(BodyRows().size(), 2u);  // list unchanged
}

// The folder already holds the archive's a.txt and sub/b.txt, changed, and a file of its own.
class ExtractOverFiles : public ExtractFromListed {
protected:
  ExtractOverFiles() {
    QDir().mkpath(PathOf("out/sub"));
    WriteFile(PathOf("out/a.txt"), "changed alpha");
    WriteFile(PathOf("out/sub/b.txt"), "changed beta");
    WriteFile(PathOf("out/own.txt"), "not in the archive");
    Dialogs.FolderAnswers = {PathOf("out")};
  }
  QString Question(const QString& Name) const {
    // Name is an entry's name and also its path below out/, so "sub/b.txt" is asked about as
    // out/sub/b.txt.
    return "question: El fichero «" + PathOf("out/" + Name) +
           "» ya existe.\n¿Desea reemplazarlo por el del archivo comprimido? "
           "[Sí|No|Sí a todo|No a todo|Cancelar]";
  }
  QStringList Contents() const {
    // The order must match TReplaceAnswers::Contents, as the two lists are compared item by item.
    return {ReadFile(PathOf("out/a.txt")), ReadFile(PathOf("out/sub/b.txt")), ReadFile(PathOf("out/own.txt"))};
  }
};

struct TReplaceAnswers {
  const char* Name;
  // One answer is used up per question. An answer for all also settles the entries after it, so
  // those cases queue one answer and expect one question.
  std::deque<TAnswer> Answers;
  QStringList Asked;     // the entries asked about
  QStringList Contents;  // then out/a.txt, out/sub/b.txt, out/own.txt
};

// The fixture already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class ReplaceAnswers : public ExtractOverFiles, public ::testing::WithParamInterface<TReplaceAnswers> {};

TEST_P(ReplaceAnswers, ReplaceOnlyWhatTheUserAllows) {
  Dialogs.Answers = GetParam().Answers;
  Trigger("ActionExtract");
  QStringList Expected{FolderDialog};
  for (const QString& Name : GetParam().Asked) Expected << Question(Name);
  // The success message is expected even when every replacement was declined, as in NoToAll.
  Expected << Extracted;
  EXPECT_EQ(Dialogs.Shown, Expected);
  EXPECT_EQ(Contents(), GetParam().Contents);
}

// In YesThenNo the first answer turns a.txt into "alpha" and the second leaves sub/b.txt at
// "changed beta". The last item is the same in each case because own.txt is not an entry of the
// archive.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReplaceAnswers,
    ::testing::Values(
        TReplaceAnswers{"YesThenNo",
                        {anYes, anNo},
                        {"a.txt", "sub/b.txt"},
                        {"alpha", "changed beta", "not in the archive"}},
        TReplaceAnswers{"NoThenYes",
                        {anNo, anYes},
                        {"a.txt", "sub/b.txt"},
                        {"changed alpha", "beta", "not in the archive"}},
        TReplaceAnswers{"YesToAll", {anYesToAll}, {"a.txt"}, {"alpha", "beta", "not in the archive"}},
        TReplaceAnswers{"NoToAll",
                        {anNoToAll},
                        {"a.txt"},
                        {"changed alpha", "changed beta", "not in the archive"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ExtractOverFiles, CancelExtractsNothing) {
  // Without this file, sub/b.txt could be extracted with no question. That it is still absent at
  // the end shows that Cancel stops the whole extraction, not just the entry asked about.
  QFile::remove(PathOf("out/sub/b.txt"));
  Dialogs.Answers = {anCancel};
  Trigger("ActionExtract");
  EXPECT_EQ(Dialogs.Shown, (QStringList{FolderDialog, Question("a.txt")}));
  EXPECT_EQ(ReadFile(PathOf("out/a.txt")), "changed alpha");
  EXPECT_FALSE(QFileInfo::exists(PathOf("out/sub/b.txt")));
}

TEST_F(ExtractOverFiles, NoFileOfTheArchiveThereNoQuestion) {
  // Only own.txt and the folders remain, so a folder that is merely not empty must not lead to a
  // question.
  QFile::remove(PathOf("out/a.txt"));
  QFile::remove(PathOf("out/sub/b.txt"));
  Trigger("ActionExtract");
  EXPECT_EQ(Dialogs.Shown, (QStringList{FolderDialog, Extracted}));
  EXPECT_EQ(Contents(), (QStringList{"alpha", "beta", "not in the archive"}));
}

// The entries around a damaged one are extracted; of the damaged one nothing is left.
TEST_F(ExtractAction, DamagedEntryIsNamedWithTheReasonAndTheOthersGoOn) {
  WriteArchive(PathOf("three.zip"), {{"a.txt", "alpha", 0}, {"b.txt", "beta", 0}, {"c.txt", "gamma", 0}});
  DamageEntry(PathOf("three.zip"), "b.txt");
  QDir().mkdir(PathOf("out"));
  Dialogs.FileAnswers = {{PathOf("three.zip")}};
  Dialogs.FolderAnswers = {PathOf("out")};
  Trigger("ActionExtract");
  // The record was not cleared here: it holds the ZIP dialog, the folder dialog and the error. The
  // damage does not keep the archive from being listed.
  ASSERT_EQ(Dialogs.Shown.size(), 3);
  EXPECT_TRUE(Dialogs.Shown[2].startsWith(
      "error: Se ha producido un error al extraer los ficheros.\n\n"
      "Entradas no extraídas: 1\nb.txt: "))
      << Dialogs.Shown[2].toStdString();
  EXPECT_EQ(ReadFile(PathOf("out/a.txt")), "alpha");
  EXPECT_EQ(ReadFile(PathOf("out/c.txt")), "gamma");
  EXPECT_FALSE(QFileInfo::exists(PathOf("out/b.txt")));
}

TEST_F(ExtractFromListed, InvalidFileIsRefusedBeforeTheFolderDialog) {
  // The window still lists the old entries, so the action has to look at the file again rather
  // than rely on the earlier opening.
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
  // The failed opening ends the extraction too: no folder dialog and no second error follow.
  EXPECT_EQ(Dialogs.Shown, (QStringList{ZipDialog, InvalidArchive}));
}

TEST_F(ExtractFromListed, SaysThatAnArchiveThatIsGoneDoesNotExist) {
  QFile::remove(PathOf("two.zip"));
  Trigger("ActionExtract");
  EXPECT_EQ(Dialogs.Shown, QStringList{"error: El fichero «" + PathOf("two.zip") + "» no existe."});
}

}  // namespace
}  // namespace corvane
