// A folder's row chosen in the list stands for the folder and everything below it: extracting
// the selection, dragging out, opening and deleting take it whole, and the delete question
// counts what goes.
#include <QDir>
#include <QFileInfo>

#include "tests/ui/WindowTestSupport.hpp"
#include "ui/EntryFolders.hpp"

namespace corvane {
namespace {

// Checks that a folder stands for everything whose path lies below it, first on the folder index
// alone and then through the window. The table hands TEntryFolders a list of names with the entry
// numbers chosen and compares the numbers it returns. The window tests open an archive, choose
// rows, trigger an action and compare the dialogs recorded, along with the files written or the
// names left in the archive.
struct TBelowCase {
  const char* Title;
  std::vector<std::u16string> Names;
  std::vector<int> Chosen;
  std::vector<int> Entries;
};

class EntriesBelow : public ::testing::TestWithParam<TBelowCase> {};

TEST_P(EntriesBelow, TakeWhatTheFolderHolds) {
  EXPECT_EQ(TEntryFolders(GetParam().Names).EntriesBelow(GetParam().Chosen), GetParam().Entries);
}

// Names match by whole path steps: a/ takes a/b.txt but neither ab.txt nor a.txt, and b/a/z.txt is
// not below a/ because its path starts elsewhere. Choosing {3, 2, 1, 0} reaches a/b/c.txt three
// times, by itself and through both folders, yet the answer holds 3 once and comes sorted as {0,
// 1, 2, 3}.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntriesBelow,
    ::testing::Values(
        TBelowCase{"AFileIsItself", {u"a/", u"a/b.txt", u"c.txt"}, {2}, {2}},
        TBelowCase{"AFolderTakesEverythingBelowIt",
                   {u"a/", u"a/b.txt", u"a/c/", u"a/c/d.txt", u"e.txt"},
                   {0},
                   {0, 1, 2, 3}},
        TBelowCase{"AlsoBelowFoldersWithoutAnEntry", {u"a/", u"a/x/y/z.txt", u"b/a/z.txt"}, {0}, {0, 1}},
        TBelowCase{"NotANameThatOnlyBeginsAlike", {u"a/", u"ab.txt", u"a.txt", u"ab/c.txt"}, {0}, {0}},
        TBelowCase{"EachOnceInEntryOrder", {u"z.txt", u"a/", u"a/b/", u"a/b/c.txt"}, {3, 2, 1, 0}, {0, 1, 2, 3}},
        TBelowCase{"AnEmptyFolderIsItsOwnEntry", {u"a/", u"b.txt"}, {0}, {0}},
        TBelowCase{"NothingChosenIsNothing", {u"a/", u"a/b.txt"}, {}, {}}),
    [](const auto& Info) { return std::string(Info.param.Title); });

// A hostile name of thousands of steps makes as many folders, each holding its own step only.
TEST(EntryFolders, ADeepNameCostsItsLengthOnce) {
  std::u16string Deep;
  // This makes 60,000 characters. Were each folder to hold its whole path, the paths would add up
  // to 3 * (1 + 2 + ... + 20,000), about 600 million characters.
  for (int Step = 0; Step < 20000; ++Step) Deep += u"ab/";
  const TEntryFolders Folders({Deep + u"x.txt", u"ab/y.txt"});
  const int Deepest = Folders.FolderOf(0);
  EXPECT_EQ(Folders.PathOf(Deepest), Deep);
  EXPECT_EQ(Folders.Folder(Deepest).Name, u"ab");
  EXPECT_EQ(Folders.FolderAt(Deep), Deepest);
  EXPECT_EQ(Folders.FolderAt(u"ab/"), Folders.FolderOf(1));
  EXPECT_EQ(Folders.FolderAt(u"ab/cd/"), -1);
  // Folders are given by folder number in the second list, so one without an entry can be chosen.
  // The deep name starts with ab/ too, so both entries come back.
  EXPECT_EQ(Folders.EntriesBelow({}, {Folders.FolderOf(1)}), (std::vector<int>{0, 1}));
}

// Of the folders in this name only profundo/ has no entry in the test archive, so the file must be
// found below docs/ and detalle/ by its path.
const QString Needle = QStringLiteral("proyecto/docs/detalle/profundo/aguja_escondida.txt");

// A project whose deepest file has no folder entries above it, beside names that only begin
// like its folder.
class FolderRows : public TWindowTest {
protected:
  FolderRows() {
    WriteArchive(PathOf("proyecto.zip"),
                 {{"proyecto/", ""},
                  {"proyecto/docs/", ""},
                  {"proyecto/docs/léame.txt", "léame"},
                  {"proyecto/docs/detalle/", ""},
                  {Needle, "aguja"},
                  {"proyecto/docsx.txt", "x"},
                  {"fuera.txt", "fuera"}});
    Form.OpenArchive(PathOf("proyecto.zip"));
    ShowFlatList();
    // EXPECT rather than ASSERT, because a fatal assertion returns in a way that a constructor
    // does not allow.
    EXPECT_TRUE(QDir().mkdir(PathOf("out")));
  }
  // Selects the rows of the entries Names of Archive, listed flat in the archive's order.
  void Select(const QStringList& Names, const QString& Archive = QStringLiteral("proyecto.zip")) {
    Grid().clearSelection();
    for (const QString& Name : Names) {
      // The entry's place in the archive serves as its row, which holds only while the list is
      // flat, unsorted and unfiltered.
      const int Row = ArchiveNames(PathOf(Archive)).indexOf(Name);
      ASSERT_GE(Row, 0) << Name.toStdString();
      Grid().selectionModel()->select(Grid().model()->index(Row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
};

TEST_F(FolderRows, ExtractingTheSelectionTakesTheFolderWhole) {
  Select({"proyecto/docs/"});
  Dialogs.FolderAnswers = {PathOf("out")};
  Trigger("ActionExtractSelected");
  EXPECT_EQ(Dialogs.Shown, (QStringList{FolderDialog, Extracted}));
  EXPECT_EQ(FilesBelow(PathOf("out")), (QStringList{Needle, "proyecto/docs/léame.txt"}));
  EXPECT_EQ(ReadFile(PathOf("out/" + Needle)), "aguja");
}

TEST_F(FolderRows, DraggingOutCarriesTheFolderWithItsFiles) {
  Select({"proyecto/docs/", "fuera.txt"});
  emit Grid().DragRequested();
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  ASSERT_TRUE(Dialogs.Shown[0].startsWith("drag: "));
  const QStringList Paths = Dialogs.Shown[0].mid(6).split('|');
  ASSERT_EQ(Paths.size(), 2);
  EXPECT_TRUE(Paths[0].endsWith("/fuera.txt"));
  // The folder goes as one path, without its files beside it, and comes after fuera.txt although
  // the archive lists it first.
  EXPECT_TRUE(Paths[1].endsWith("/proyecto/docs")) << Paths[1].toStdString();
  EXPECT_EQ(FilesBelow(Paths[1]), (QStringList{"detalle/profundo/aguja_escondida.txt", "léame.txt"}));
}

TEST_F(FolderRows, OpeningAFolderHandsOverTheFolderWithItsFiles) {
  emit Grid().RowDoubleClicked(3);  // proyecto/docs/detalle/
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  ASSERT_TRUE(Dialogs.Shown[0].startsWith("open: "));
  const QString Opened = QUrl(Dialogs.Shown[0].mid(6)).toLocalFile();
  EXPECT_TRUE(Opened.endsWith("/proyecto/docs/detalle")) << Opened.toStdString();
  EXPECT_EQ(FilesBelow(Opened), QStringList{"profundo/aguja_escondida.txt"});
}

TEST_F(FolderRows, DeletingAFolderRemovesEverythingBelowItAfterSayingHowMuch) {
  Select({"proyecto/docs/"});
  Dialogs.Answers = {anYes};
  Trigger("ActionDelete");
  // The 4 are docs/ itself, léame.txt, detalle/ and the needle; docsx.txt only begins alike and
  // stays.
  EXPECT_EQ(Dialogs.Shown,
            QStringList{
                QStringLiteral("question: ¿Desea eliminar del archivo comprimido la carpeta «proyecto/docs/» con "
                               "todo lo que contiene, 4 entradas? [Sí|No]")});
  EXPECT_EQ(ArchiveNames(PathOf("proyecto.zip")), (QStringList{"proyecto/", "proyecto/docsx.txt", "fuera.txt"}));
  EXPECT_EQ(BodyRows().size(), 3u);
}

TEST_F(FolderRows, TheDeleteQuestionCountsWhatSeveralRowsTakeWithThem) {
  Select({"proyecto/docs/detalle/", "fuera.txt"});
  Dialogs.Answers = {anYes};
  Trigger("ActionDelete");
  // Two rows are chosen, but detalle/ brings its file along: 2 entries for the folder and 1 for
  // fuera.txt make 3.
  EXPECT_EQ(Dialogs.Shown,
            QStringList{QStringLiteral(
                "question: ¿Desea eliminar del archivo comprimido las 2 entradas seleccionadas con "
                "todo lo que contienen sus carpetas, 3 entradas? [Sí|No]")});
  EXPECT_EQ(ArchiveNames(PathOf("proyecto.zip")),
            (QStringList{"proyecto/", "proyecto/docs/", "proyecto/docs/léame.txt", "proyecto/docsx.txt"}));
}

TEST_F(FolderRows, AnEmptyFolderIsAskedAboutByItsName) {
  WriteArchive(PathOf("vacía.zip"), {{"vacía/", ""}, {"a.txt", "a"}});
  Form.OpenArchive(PathOf("vacía.zip"));
  // The folder's own entry is all it stands for, so the question is the one for a single name,
  // without a count.
  Select({"vacía/"}, "vacía.zip");
  Trigger("ActionDelete");
  EXPECT_EQ(Dialogs.Shown,
            QStringList{QStringLiteral("question: ¿Desea eliminar «vacía/» del archivo comprimido? [Sí|No]")});
}

}  // namespace
}  // namespace corvane
