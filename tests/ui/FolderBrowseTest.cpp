// The window browses the archive one folder at a time under a path bar, folders that only the
// names below them make among them, or lists every entry flat; the actions on the rows chosen
// work alike in both; encrypted entries carry a lock and their cipher; the names' column takes
// the room the others leave.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "tests/ui/WindowTestSupport.hpp"
#include "ui/PathBar.hpp"

namespace corvane {
namespace {

// Drives the window over an archive in which some folders exist only through the names below them.
// The fixture opens it, gives the grid the focus and makes an out/ folder for extraction. A test
// then moves with keys, grid signals or the path bar's buttons and reads the result back from the
// grid's model, the bar's steps, the first status panel and the dialogs recorded. Rows are found
// by the name on show, because row numbers change with the folder, the filter and the sort order.
class FolderBrowse : public TWindowTest {
protected:
  // proyecto/ and proyecto/src/ have no entries of their own.
  FolderBrowse() {
    // The sizes are 1, 9, 4, 0, 5, 2 and 1 bytes, 22 in all; guía takes 5 because í is two bytes
    // in UTF-8. Below proyecto/ lie four entries with 9 + 4 + 0 + 5 = 18 bytes. The panel texts
    // compared in the tests rest on these sums, so they change with the contents.
    WriteArchive(PathOf("obra.zip"), {{QStringLiteral("léame.txt"), "l"},
                                      {"proyecto/src/main.c", "int main;"},
                                      {"proyecto/src/util.c", "util"},
                                      {"proyecto/doc/", ""},
                                      {QStringLiteral("proyecto/doc/guía.txt"), "guía"},
                                      {"fotos/foto10.jpg", "10"},
                                      {"fotos/foto2.jpg", "2"}});
    Form.OpenArchive(PathOf("obra.zip"));
    Form.activateWindow();
    QApplication::setActiveWindow(&Form);
    Grid().setFocus();
    QDir().mkdir(PathOf("out"));
  }
  QStringList ShownNames() const {
    QStringList Names;
    for (int Row = 0; Row < Grid().model()->rowCount(); ++Row) {
      Names << Grid().model()->index(Row, 0).data().toString();
    }
    return Names;
  }
  // The row as listed now, or -1 when the name is not on show. Ask again after a change of folder,
  // filter or order.
  int RowOf(const QString& Name) const { return static_cast<int>(ShownNames().indexOf(Name)); }
  // Replaces the selection rather than adding to it. A missing name ends only this helper, since a
  // fatal assertion returns from the function it stands in; the test itself goes on.
  void Select(const QStringList& Names) {
    Grid().clearSelection();
    for (const QString& Name : Names) {
      ASSERT_GE(RowOf(Name), 0) << Name.toStdString();
      Grid().selectionModel()->select(Grid().model()->index(RowOf(Name), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  void MakeCurrent(const QString& Name) { Grid().setCurrentIndex(Grid().model()->index(RowOf(Name), 0)); }
  QString Current() const { return Grid().currentIndex().data().toString(); }
  TPathBar& PathBar() const { return *Form.findChild<TPathBar*>("PathBar"); }
  QString Panel0() const { return Form.findChild<QLabel*>("StatusBar1Panel0")->text(); }
};

TEST_F(FolderBrowse, OpensOnTheTopFolderItsSubfoldersFirst) {
  EXPECT_EQ(ShownNames(), (QStringList{"proyecto", "fotos", QStringLiteral("léame.txt")}));
  EXPECT_EQ(GridRow(1)[2], "");  // proyecto/ has no entry to give its size
  EXPECT_TRUE(PathBar().isVisible());
  EXPECT_EQ(PathBar().Steps(), QStringList{"obra.zip"});
  EXPECT_FALSE(Form.findChild<QAction*>("ActionGoUp")->isEnabled());
  // No step of the test has chosen a row: the first one, proyecto, is selected on opening and
  // counts as its 4 entries.
  EXPECT_EQ(Panel0(), QStringLiteral("4 de 7 entradas seleccionadas · 18 bytes de 22 bytes"));
}

TEST_F(FolderBrowse, EnterAndDoubleClickGoInBackspaceAndAltUpComeBack) {
  MakeCurrent("proyecto");
  QTest::keyClick(&Grid(), Qt::Key_Return);
  EXPECT_EQ(ShownNames(), (QStringList{"src", "doc"}));
  EXPECT_EQ(PathBar().Steps(), (QStringList{"obra.zip", "proyecto"}));
  // Column 3 rather than the name's column 0, so a double click beside the name must go in too.
  emit Grid().doubleClicked(Grid().model()->index(RowOf("src"), 3));
  EXPECT_EQ(ShownNames(), (QStringList{"main.c", "util.c"}));
  EXPECT_EQ(PathBar().Steps(), (QStringList{"obra.zip", "proyecto", "src"}));
  EXPECT_EQ(Dialogs.Shown, QStringList());
  QTest::keyClick(&Grid(), Qt::Key_Backspace);
  EXPECT_EQ(ShownNames(), (QStringList{"src", "doc"}));
  EXPECT_EQ(Current(), "src");
  QTest::keyClick(&Grid(), Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(ShownNames(), (QStringList{"proyecto", "fotos", QStringLiteral("léame.txt")}));
  EXPECT_EQ(Current(), "proyecto");
}

// In the search box Backspace edits the text.
TEST_F(FolderBrowse, BackspaceInTheSearchBoxStaysInTheFolder) {
  ASSERT_TRUE(RowOf("fotos") >= 0);
  emit Grid().RowDoubleClicked(RowOf("fotos"));
  auto& Box = *Form.findChild<QLineEdit*>("FilterBox");
  Box.setFocus();
  QTest::keyClicks(&Box, "10");
  EXPECT_EQ(ShownNames(), QStringList{"foto10.jpg"});
  QTest::keyClick(&Box, Qt::Key_Backspace);
  EXPECT_EQ(Box.text(), "1");
  // The filter is now "1", which foto2.jpg lacks, so the list stays at one row; the steps compared
  // next tell that Backspace did not also go up.
  EXPECT_EQ(ShownNames(), (QStringList{"foto10.jpg"}));
  EXPECT_EQ(PathBar().Steps(), (QStringList{"obra.zip", "fotos"}));
}

TEST_F(FolderBrowse, AStepOfThePathBarListsItsFolder) {
  emit Grid().RowDoubleClicked(RowOf("proyecto"));
  emit Grid().RowDoubleClicked(RowOf("src"));
  const QList<QToolButton*> Steps = PathBar().findChildren<QToolButton*>();
  const auto Top = std::find_if(Steps.begin(), Steps.end(), [](QToolButton* Step) {
    return Step->isVisible() && Step->text() == "obra.zip";
  });
  ASSERT_NE(Top, Steps.end());
  EXPECT_TRUE((*Top)->isEnabled());
  (*Top)->click();
  // Carries out deletions put off with deleteLater, which no event loop would do here, so that a
  // button dropped in answer to its own click is gone before the list is read.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ShownNames(), (QStringList{"proyecto", "fotos", QStringLiteral("léame.txt")}));
}

TEST_F(FolderBrowse, TheFlatListShowsEveryEntryAndTheFoldersComeBack) {
  emit Grid().RowDoubleClicked(RowOf("proyecto"));
  ShowFlatList();
  EXPECT_EQ(ShownNames(), (QStringList{QStringLiteral("léame.txt"), "proyecto/src/main.c", "proyecto/src/util.c",
                                       "proyecto/doc/", QStringLiteral("proyecto/doc/guía.txt"), "fotos/foto10.jpg",
                                       "fotos/foto2.jpg"}));
  EXPECT_FALSE(Form.findChild<QAction*>("ActionGoUp")->isEnabled());
  QTest::keyClick(&Grid(), Qt::Key_Backspace);
  EXPECT_EQ(ShownNames().size(), 7);
  // ShowFlatList switches between the two views, so this second call goes back to folders, and to
  // proyecto/ rather than the top.
  ShowFlatList();
  EXPECT_EQ(ShownNames(), (QStringList{"src", "doc"}));
}

TEST_F(FolderBrowse, SortsAndSearchesTheFolderListed) {
  auto& Box = *Form.findChild<QLineEdit*>("FilterBox");
  Box.setText("FOTO");
  EXPECT_EQ(ShownNames(), QStringList{"fotos"});
  emit Grid().RowDoubleClicked(RowOf("fotos"));
  EXPECT_EQ(ShownNames(), (QStringList{"foto10.jpg", "foto2.jpg"}));
  Grid().horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  // Runs of digits compare as numbers: 2 comes before 10, where a comparison by characters would
  // put foto10.jpg first.
  EXPECT_EQ(ShownNames(), (QStringList{"foto2.jpg", "foto10.jpg"}));
  Box.clear();
  QTest::keyClick(&Grid(), Qt::Key_Backspace);
  // The order chosen outlasts the change of folder, but folders still come before files: by name
  // alone léame.txt would fall between fotos and proyecto.
  EXPECT_EQ(ShownNames(), (QStringList{"fotos", "proyecto", QStringLiteral("léame.txt")}));
}

TEST_F(FolderBrowse, TheCountsLoseARowSelectedThatTheSearchLeavesOut) {
  Select({"proyecto", QStringLiteral("léame.txt")});
  EXPECT_EQ(Panel0(), QStringLiteral("5 de 7 entradas seleccionadas · 19 bytes de 22 bytes"));
  Form.findChild<QLineEdit*>("FilterBox")->setText("txt");
  // The name proyecto does not hold "txt", so its 4 entries and 18 bytes leave the count: 5 - 4 =
  // 1 entry and 19 - 18 = 1 byte.
  EXPECT_EQ(Panel0(), QStringLiteral("1 de 7 entradas seleccionadas · 1 bytes de 22 bytes"));
}

TEST_F(FolderBrowse, ExtractingAFolderWithoutAnEntryTakesEverythingBelowIt) {
  Select({"proyecto"});
  Select({QStringLiteral("léame.txt")});
  EXPECT_EQ(Panel0(), QStringLiteral("1 de 7 entradas seleccionadas · 1 bytes de 22 bytes"));
  Select({"proyecto"});
  EXPECT_EQ(Panel0(), QStringLiteral("4 de 7 entradas seleccionadas · 18 bytes de 22 bytes"));
  Dialogs.FolderAnswers = {PathOf("out")};
  Trigger("ActionExtractSelected");
  EXPECT_EQ(Dialogs.Shown, (QStringList{FolderDialog, Extracted}));
  // The files keep their path from the archive's top, proyecto/ included, though that folder has
  // no entry to create it.
  EXPECT_EQ(FilesBelow(PathOf("out")), (QStringList{QStringLiteral("proyecto/doc/guía.txt"), "proyecto/src/main.c",
                                                    "proyecto/src/util.c"}));
}

TEST_F(FolderBrowse, DraggingAFolderCarriesItWhole) {
  Select({"fotos", QStringLiteral("léame.txt")});
  emit Grid().DragRequested();
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  const QStringList Paths = Dialogs.Shown[0].mid(6).split('|');
  ASSERT_EQ(Paths.size(), 2);
  EXPECT_TRUE(Paths[0].endsWith("/fotos")) << Paths[0].toStdString();
  EXPECT_EQ(FilesBelow(Paths[0]), (QStringList{"foto10.jpg", "foto2.jpg"}));
  EXPECT_TRUE(Paths[1].endsWith(QStringLiteral("/léame.txt")));
}

TEST_F(FolderBrowse, OpensAFileOfTheFolderListed) {
  emit Grid().RowDoubleClicked(RowOf("proyecto"));
  emit Grid().RowDoubleClicked(RowOf("doc"));
  MakeCurrent(QStringLiteral("guía.txt"));
  QTest::keyClick(&Grid(), Qt::Key_Enter);
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  // The record is "open: ", 6 characters, and then a URL, so the path is taken through QUrl, which
  // also undoes percent encoding of the accents.
  const QString Opened = QUrl(Dialogs.Shown[0].mid(6)).toLocalFile();
  EXPECT_TRUE(Opened.endsWith(QStringLiteral("/proyecto/doc/guía.txt"))) << Opened.toStdString();
  EXPECT_EQ(ReadFile(Opened), QStringLiteral("guía").toUtf8());
}

TEST_F(FolderBrowse, DeletingInAFolderAsksByTheWholeNameAndStaysThere) {
  emit Grid().RowDoubleClicked(RowOf("proyecto"));
  emit Grid().RowDoubleClicked(RowOf("src"));
  Select({"main.c"});
  Dialogs.Answers = {anYes};
  Trigger("ActionDelete");
  EXPECT_EQ(Dialogs.Shown, QStringList{QStringLiteral(
                               "question: ¿Desea eliminar «proyecto/src/main.c» del archivo comprimido? [Sí|No]")});
  EXPECT_EQ(ShownNames(), QStringList{"util.c"});
  Select({"util.c"});
  Dialogs.Answers = {anYes};
  Trigger("ActionDelete");
  EXPECT_EQ(ShownNames(), QStringList{"doc"});  // src/ is gone with its last file
  // No name leads to src/ any more, so the listing falls back to the folder above it; doc remains
  // there through its own entry.
  EXPECT_EQ(PathBar().Steps(), (QStringList{"obra.zip", "proyecto"}));
}

TEST_F(FolderBrowse, DeletingAFolderWithoutAnEntrySaysHowMuchGoes) {
  Select({"proyecto"});
  Dialogs.Answers = {anYes};
  Trigger("ActionDelete");
  // The 4 are main.c, util.c, the entry doc/ and guía.txt; proyecto/ adds nothing, having no entry
  // itself.
  EXPECT_EQ(Dialogs.Shown, QStringList{QStringLiteral(
                               "question: ¿Desea eliminar del archivo comprimido la carpeta «proyecto/» con todo "
                               "lo que contiene, 4 entradas? [Sí|No]")});
  EXPECT_EQ(ArchiveNames(PathOf("obra.zip")), (QStringList{QStringLiteral("léame.txt"), "fotos/foto10.jpg",
                                                           "fotos/foto2.jpg"}));
  EXPECT_EQ(ShownNames(), (QStringList{"fotos", QStringLiteral("léame.txt")}));
}

TEST_F(FolderBrowse, AnotherArchiveOpensOnItsTopFolder) {
  emit Grid().RowDoubleClicked(RowOf("proyecto"));
  // This archive has a proyecto/ too, so a window that kept its place would list x.txt instead of
  // the top folder.
  WriteArchive(PathOf("otra.zip"), {{"proyecto/x.txt", "x"}});
  Form.OpenArchive(PathOf("otra.zip"));
  EXPECT_EQ(ShownNames(), QStringList{"proyecto"});
  EXPECT_EQ(PathBar().Steps(), QStringList{"otra.zip"});
}

// The window keeps its width; the folder listed stays in sight.
TEST_F(FolderBrowse, APathLongerThanTheBarLeavesOutTheFoldersNearestTheTop) {
  QString Deep;
  for (int Step = 0; Step < 40; ++Step) Deep += QStringLiteral("carpeta%1/").arg(Step);
  WriteArchive(PathOf("honda.zip"), {{Deep + "x.txt", "x"}});
  Form.OpenArchive(PathOf("honda.zip"));
  const int Width = Form.width();
  // Each folder holds a single row, the next folder, so row 0 leads one deeper every time and 40
  // rounds end beside x.txt.
  for (int Step = 0; Step < 40; ++Step) emit Grid().RowDoubleClicked(0);
  QApplication::processEvents();
  EXPECT_EQ(ShownNames(), QStringList{"x.txt"});
  EXPECT_EQ(Form.width(), Width);
  // The archive's own step and 40 folders: Steps gives the whole path, including the part the bar
  // has no room to draw.
  EXPECT_EQ(PathBar().Steps().size(), 41);
  QStringList Shown;
  for (const QWidget* Child : PathBar().findChildren<QWidget*>()) {
    // Gathers the visible children that run past the bar's right edge. One without an object name
    // still fails the test, since it adds an empty string to a list that must have no items.
    if (Child->isVisible() && Child->geometry().right() > PathBar().width()) Shown << Child->objectName();
  }
  EXPECT_EQ(Shown, QStringList());
  const auto Steps = PathBar().findChildren<QToolButton*>();
  EXPECT_TRUE(std::any_of(Steps.begin(), Steps.end(),
                          [](const QToolButton* Step) { return Step->isVisible() && Step->text() == "carpeta39"; }));
  EXPECT_FALSE(std::any_of(Steps.begin(), Steps.end(),
                           [](const QToolButton* Step) { return Step->isVisible() && Step->text() == "carpeta1"; }));
}

TEST_F(FolderBrowse, ThePathBarIsThereOnlyWithAnArchive) {
  Trigger("ActionClose");
  EXPECT_FALSE(PathBar().isVisible());
}

TEST_F(FolderBrowse, EncryptedEntriesCarryALockAndTheirCipher) {
  TZipFile Zip;
  Zip.Open(PathOf("cifrado.zip").toStdU16String(), zmWrite);
  Zip.SetPassword(TPassword(std::string("clave")));
  Zip.SetEncryption(true);
  Zip.Add(TBytes(1000, 'a'), u"secreto.txt");
  // The setting counts as each entry is added, so turning it off here leaves secreto.txt encrypted
  // and adds abierto.txt plain, with the password still set.
  Zip.SetEncryption(false);
  Zip.Add(TBytes{'b'}, u"abierto.txt");
  Zip.Close();
  Form.OpenArchive(PathOf("cifrado.zip"));
  ASSERT_EQ(BodyRows().size(), 2u);
  EXPECT_EQ(BodyRows()[0][6], QStringLiteral("Deflate · AES-256"));
  EXPECT_EQ(BodyRows()[1][6], QStringLiteral("Deflate"));
  EXPECT_FALSE(Grid().model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
  // A plain entry must give no value at all; an empty icon would still be a valid variant and fail
  // here.
  EXPECT_FALSE(Grid().model()->index(1, 0).data(Qt::DecorationRole).isValid());
}

// Widened as far as the other columns leave room, never narrower than at start.
TEST_F(FolderBrowse, TheNamesColumnTakesTheRoomTheOthersLeave) {
  const QString Long = QStringLiteral("un nombre de fichero bastante largo para la columna de nombres.txt");
  WriteArchive(PathOf("largo.zip"), {{Long, "x"}});
  Form.OpenArchive(PathOf("largo.zip"));
  EXPECT_EQ(Grid().columnWidth(0), 205);
  Form.resize(1280, 500);
  QApplication::processEvents();
  Form.OpenArchive(PathOf("largo.zip"));
  EXPECT_GT(Grid().columnWidth(0), Grid().fontMetrics().horizontalAdvance(Long));
  int Others = 0;
  for (int Col = 1; Col < 6; ++Col) Others += Grid().columnWidth(Col);
  // The names may take the room left over, but must not push the columns counted here out of the
  // visible width.
  EXPECT_LE(Grid().columnWidth(0) + Others, Grid().viewport()->width());
}

}  // namespace
}  // namespace corvane
