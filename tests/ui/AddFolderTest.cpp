// Adding a folder with everything below it, from its dialog or dropped, and the question about
// files and folders that meet entries of their names.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/EntryInfo.hpp"
#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

// The log puts the kind of dialog before its title, so a folder dialog and a file dialog can be
// told apart.
const QString FolderDialog = QStringLiteral("folder: Añadir carpeta");
const QString FilesDialog = QStringLiteral("dialog: Añadir ficheros");

// Each entry as "NAME=DATA", in entry order.
QStringList Contents(const QString& Path) {
  // Reads through its own TZipFile, not the window's, so the result is what is on disk. A folder
  // entry has no data and comes out as "tree/=".
  TZipFile Archive;
  Archive.Open(Path.toStdU16String(), zmRead);
  QStringList Entries;
  for (int Index = 0; Index < Archive.FileCount(); ++Index) {
    TBytes Data;
    Archive.Read(Index, Data);
    Entries << QString::fromStdU16String(Archive.GetFileName(Index)) + u'=' +
                   QString::fromUtf8(reinterpret_cast<const char*>(Data.data()), static_cast<qsizetype>(Data.size()));
  }
  Archive.Close();
  return Entries;
}

// The index found goes straight into GetFileInfo, so Name must be in the archive, spelled in full
// as in "tree/sub/b.txt". The header is returned by value and stays usable after the archive is
// closed.
TZipHeader EntryNamed(const QString& Path, const QString& Name) {
  TZipFile Archive;
  Archive.Open(Path.toStdU16String(), zmRead);
  const TZipHeader Header = Archive.GetFileInfo(Archive.IndexOf(Name.toStdU16String()));
  Archive.Close();
  return Header;
}

class AddFolder : public TWindowTest {
protected:
  // tree/a.txt, tree/sub/b.txt, an empty tree/sub/empty and tree/link, a link to a.txt.
  void MakeTree() {
    // One call makes tree, tree/sub and tree/sub/empty, which the files and the link below need.
    ASSERT_TRUE(QDir().mkpath(PathOf("tree/sub/empty")));
    WriteFile(PathOf("tree/a.txt"), "alpha");
    WriteFile(PathOf("tree/sub/b.txt"), "beta");
    // The relative target is resolved from the link's own folder, so it means tree/a.txt.
    ASSERT_TRUE(QFile::link("a.txt", PathOf("tree/link")));
  }
  // Makes one.zip from Entries and opens it in the window. It replaces the queued FileAnswers, so
  // a test sets its own replies after this call, and it leaves the open dialog as the first item
  // of Dialogs.Shown. The flat list gives one row per entry, which lets tests compare row counts
  // with entry counts.
  void OpenOne(const std::vector<TEntry>& Entries) {
    WriteArchive(PathOf("one.zip"), Entries);
    Dialogs.FileAnswers = {{PathOf("one.zip")}};
    Trigger("ActionOpen");
    ShowFlatList();
  }
  QWidget& Panel1() const { return *Form.findChild<QWidget*>(QStringLiteral("Panel1")); }
};

TEST_F(AddFolder, AddsTheFolderWithEverythingBelowItUnderItsOwnName) {
  MakeTree();
  // Sets a known mode on b.txt, so that the mode check below does not depend on the umask.
  ASSERT_EQ(::chmod(PathOf("tree/sub/b.txt").toLocal8Bit().constData(), 0640), 0);
  OpenOne({{"old.txt", "old"}});
  Dialogs.FolderAnswers = {PathOf("tree")};
  Trigger("ActionAddFolder");
  EXPECT_EQ(Dialogs.Shown, (QStringList{"dialog: Nombre del fichero ZIP", FolderDialog}));
  // A folder's entry comes before what is in it, and the empty folder gets an entry too. The link
  // is followed: its entry holds a.txt's data.
  EXPECT_EQ(Contents(PathOf("one.zip")), (QStringList{"old.txt=old", "tree/=", "tree/a.txt=alpha", "tree/link=alpha",
                                                       "tree/sub/=", "tree/sub/b.txt=beta", "tree/sub/empty/="}));
  // One old entry and six from the tree.
  ASSERT_EQ(BodyRows().size(), 7u);
  EXPECT_EQ(BodyRows()[1][0], "tree/");
  const TZipHeader Beta = EntryNamed(PathOf("one.zip"), "tree/sub/b.txt");
  EXPECT_EQ(UnixModeOf(Beta), std::optional<uint32_t>(S_IFREG | 0640));
  // Compared to the exact second, which is finer than the two-second steps of a zip entry's DOS
  // time.
  EXPECT_EQ(ModifiedTimeOf(Beta)->Seconds, QFileInfo(PathOf("tree/sub/b.txt")).lastModified().toSecsSinceEpoch());
  EXPECT_FALSE(IsLinkEntry(EntryNamed(PathOf("one.zip"), "tree/link")));
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

TEST_F(AddFolder, WithoutAnArchiveCreatesOneFirstAndLeavesItselfOut) {
  MakeTree();
  // The new archive lies inside the folder that is then added, so the walk over tree/sub meets
  // new.zip itself and must pass over it.
  Dialogs.FileAnswers = {{PathOf("tree/sub/new")}};
  Dialogs.FolderAnswers = {PathOf("tree/sub")};
  Trigger("ActionAddFolder");
  EXPECT_EQ(Dialogs.Shown, (QStringList{"save: Nombre del fichero ZIP", FolderDialog}));
  // Names start at the chosen folder: tree/sub gives "sub/", without "tree/".
  EXPECT_EQ(ArchiveNames(PathOf("tree/sub/new.zip")), (QStringList{"sub/", "sub/b.txt", "sub/empty/"}));
}

TEST_F(AddFolder, CancelledDialogAddsNothingAndListsTheArchiveAgain) {
  OpenOne({{"old.txt", "old"}});
  // Changed after opening, so two rows at the end show that the cancelled action still read the
  // file again. No folder reply is queued, which cancels the dialog.
  WriteArchive(PathOf("one.zip"), {{"old.txt", "old"}, {"other.txt", "changed meanwhile"}});
  Trigger("ActionAddFolder");
  EXPECT_EQ(Dialogs.Shown.back(), FolderDialog);
  EXPECT_EQ(BodyRows().size(), 2u);
}

TEST_F(AddFolder, ADroppedFolderIsAddedWhole) {
  MakeTree();
  OpenOne({{"old.txt", "old"}});
  EXPECT_TRUE(DropOn(Panel1(), {PathOf("tree/sub")}));
  EXPECT_EQ(ArchiveNames(PathOf("one.zip")), (QStringList{"old.txt", "sub/", "sub/b.txt", "sub/empty/"}));
  EXPECT_EQ(BodyRows().size(), 4u);
}

TEST_F(AddFolder, AFolderDroppedInTheFirstStateStartsAnArchiveWithIt) {
  MakeTree();
  Dialogs.FileAnswers = {{PathOf("dropped")}};
  EXPECT_TRUE(DropOn(Hint(), {PathOf("tree/sub"), PathOf("tree/a.txt")}));
  // The dropped items keep their order, so a.txt follows the whole of sub.
  EXPECT_EQ(ArchiveNames(PathOf("dropped.zip")), (QStringList{"sub/", "sub/b.txt", "sub/empty/", "a.txt"}));
  EXPECT_FALSE(HintVisible());
}

// What meets entries of its names, added from the files' dialog: each answer carried out.
struct TExistingCase {
  // Becomes the end of the test's name, so it must be unique among the cases and made of letters,
  // digits or underscores.
  const char* Name;
  TExistingChoice Choice;
  // The archive expected afterwards, in the form that Contents returns.
  QStringList After;
};

class ExistingFile : public AddFolder, public ::testing::WithParamInterface<TExistingCase> {};

TEST_P(ExistingFile, IsDoneAsTheUserAnswers) {
  // a.txt is met by a chosen file, while b.txt is not and must survive whatever the answer.
  OpenOne({{"a.txt", "old alpha"}, {"b.txt", "beta"}});
  QTemporaryDir Other;
  WriteFile(Other.filePath("a.txt"), "new alpha");
  WriteFile(Other.filePath("c.txt"), "gamma");
  Dialogs.FileAnswers = {{Other.filePath("a.txt"), Other.filePath("c.txt")}};
  Dialogs.ExistingAnswers = {{GetParam().Choice}};
  Trigger("ActionAddFiles");
  // Skips the open dialog that OpenOne left in the log.
  EXPECT_EQ(Dialogs.Shown.mid(1),
            (QStringList{FilesDialog,
                         "existing: El fichero «a.txt» ya está en el archivo comprimido.\n¿Desea reemplazarlo, "
                         "mantener ambos u omitir el fichero? [Reemplazar|Mantener ambos|Omitir|Cancelar]"}));
  EXPECT_EQ(Contents(PathOf("one.zip")), GetParam().After);
  EXPECT_EQ(BodyRows().size(), static_cast<size_t>(GetParam().After.size()));
}

// Replace drops the old entry and appends the new one, so a.txt moves behind b.txt. Skip leaves
// out the file asked about and still adds c.txt, whereas Cancel adds nothing, not even c.txt,
// which met no entry.
INSTANTIATE_TEST_SUITE_P(
    Answers, ExistingFile,
    ::testing::Values(TExistingCase{"Replace", ecReplace, {"b.txt=beta", "a.txt=new alpha", "c.txt=gamma"}},
                      TExistingCase{"KeepBoth",
                                    ecKeepBoth,
                                    {"a.txt=old alpha", "b.txt=beta", "a.txt=new alpha", "c.txt=gamma"}},
                      TExistingCase{"Skip", ecSkip, {"a.txt=old alpha", "b.txt=beta", "c.txt=gamma"}},
                      TExistingCase{"Cancel", ecCancel, {"a.txt=old alpha", "b.txt=beta"}}),
    [](const auto& Case) { return std::string(Case.param.Name); });

TEST_F(AddFolder, AFolderIsAskedAboutOnceWithTheCountOfItsEntriesMet) {
  MakeTree();
  // The folder brings three entries: sub/, sub/b.txt and sub/empty/. Two of them are here already,
  // hence "2 de 3" in the question.
  OpenOne({{"sub/b.txt", "old beta"}, {"sub/", ""}});
  Dialogs.ExistingAnswers = {{ecReplace}};
  EXPECT_TRUE(DropOn(Panel1(), {PathOf("tree/sub")}));
  EXPECT_EQ(Dialogs.Shown.back(),
            "existing: La carpeta «sub» ya está en el archivo comprimido (entradas con el mismo nombre: 2 de 3).\n"
            "¿Desea reemplazar esas entradas, mantener ambas versiones u omitir la carpeta? "
            "[Reemplazar|Mantener ambos|Omitir|Cancelar]");
  // The replaced entries are written again in the folder's order, so sub/ now comes before
  // sub/b.txt.
  EXPECT_EQ(Contents(PathOf("one.zip")), (QStringList{"sub/=", "sub/b.txt=beta", "sub/empty/="}));
}

// "Aplicar a todo" is offered while more questions would follow, and answers them.
TEST_F(AddFolder, OneAnswerForAllAnswersTheQuestionsStillToCome) {
  MakeTree();
  OpenOne({{"a.txt", "old alpha"}, {"sub/b.txt", "old beta"}, {"c.txt", "old gamma"}});
  WriteFile(PathOf("c.txt"), "gamma");
  // The second value of an answer is the choice to apply it to all. The first skips a.txt alone;
  // the second replaces in sub and also settles c.txt.
  Dialogs.ExistingAnswers = {{ecSkip, false}, {ecReplace, true}};
  EXPECT_TRUE(DropOn(Panel1(), {PathOf("tree/a.txt"), PathOf("tree/sub"), PathOf("c.txt")}));
  const QStringList Asked = Dialogs.Shown.filter(QStringLiteral("existing: "));
  // Three dropped items meet entries, but the third question is already answered.
  ASSERT_EQ(Asked.size(), 2);
  EXPECT_TRUE(Asked[0].startsWith("existing: El fichero «a.txt»")) << Asked[0].toStdString();
  EXPECT_TRUE(Asked[0].endsWith("+ Aplicar a todo"));
  EXPECT_TRUE(Asked[1].startsWith("existing: La carpeta «sub»")) << Asked[1].toStdString();
  EXPECT_EQ(Contents(PathOf("one.zip")),
            (QStringList{"a.txt=old alpha", "sub/=", "sub/b.txt=beta", "sub/empty/=", "c.txt=gamma"}));
}

TEST_F(AddFolder, TheLastQuestionOffersNoAnswerForAll) {
  OpenOne({{"a.txt", "old alpha"}});
  WriteFile(PathOf("a.txt"), "new alpha");
  WriteFile(PathOf("b.txt"), "beta");
  Dialogs.ExistingAnswers = {{ecReplace}};
  // Two files are dropped but only a.txt meets an entry, so no question would follow and an answer
  // for all has no use.
  EXPECT_TRUE(DropOn(Panel1(), {PathOf("a.txt"), PathOf("b.txt")}));
  EXPECT_FALSE(Dialogs.Shown.back().endsWith("Aplicar a todo")) << Dialogs.Shown.back().toStdString();
  EXPECT_EQ(Contents(PathOf("one.zip")), (QStringList{"a.txt=new alpha", "b.txt=beta"}));
}

TEST_F(AddFolder, NamesNotInTheArchiveAreAddedWithoutAQuestion) {
  MakeTree();
  OpenOne({{"old.txt", "old"}});
  EXPECT_TRUE(DropOn(Panel1(), {PathOf("tree/a.txt"), PathOf("tree/sub")}));
  EXPECT_TRUE(Dialogs.Shown.filter(QStringLiteral("existing: ")).isEmpty());
  // old.txt, a.txt and the three entries of sub.
  EXPECT_EQ(ArchiveNames(PathOf("one.zip")).size(), 5);
}

}  // namespace
}  // namespace corvane
