// The actions on the entries chosen in the list: sorting, extracting the selection, opening an
// entry, dragging entries out and deleting them; the title, the shortcuts and the about box.
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <zlib.h>

#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {


// The window, the list and the scripted dialogs come from TWindowTest. A test puts its answers
// into Dialogs before it triggers an action, and afterwards reads in Dialogs.Shown, line by line,
// what the user would have seen. Each line starts with its kind, such as "open: " or "question: ".
class EntryActions : public TWindowTest {
protected:
  // Listed in this order: b.txt (4 bytes), dir/a.txt (5), c.txt (3000).
  void OpenSample() {
    // Name order (b, c, dir/a) differs from the archive's order, so a test can tell sorted from
    // unsorted. Size order does not: 4, 5 and 3000 already rise.
    WriteArchive(PathOf("docs.zip"), {{"b.txt", "beta"}, {"dir/a.txt", "alpha"}, {"c.txt", QByteArray(3000, 'c')}});
    Form.OpenArchive(PathOf("docs.zip"));
    // In the flat list dir/a.txt is a row of its own under its whole name. Listed by folder, the
    // top level would show a row for dir in its place, and the row numbers used in these tests
    // would not hold.
    ShowFlatList();
    // A failed ASSERT here leaves only this helper; the calling test still runs on.
    ASSERT_EQ(Dialogs.Shown, QStringList());
  }
  // Selects the rows as the list shows them now.
  void SelectShown(std::initializer_list<int> Rows) {
    // Select adds to what is already chosen, and opening an archive selects a row by itself, so
    // the old selection has to go first.
    Grid().clearSelection();
    for (const int Row : Rows) {
      Grid().selectionModel()->select(Grid().model()->index(Row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  // Asks the view's model row by row, so the names come in the order sorted, not in the archive's.
  QStringList ShownNames() const {
    QStringList Names;
    for (int Row = 0; Row < Grid().model()->rowCount(); ++Row) {
      Names << Grid().model()->index(Row, 0).data().toString();
    }
    return Names;
  }
  void ClickTitle(int Col) {
    QHeaderView& Header = *Grid().horizontalHeader();
    // Five pixels in from the section's left edge, because a press right at the border would grip
    // it for resizing instead of clicking the title.
    QTest::mouseClick(Header.viewport(), Qt::LeftButton, {}, QPoint(Header.sectionViewportPosition(Col) + 5, 5));
  }
  // The local path of what the last "open:" line opened.
  QString Opened() const {
    // Searches from the newest line back, so earlier openings and other dialogs do not matter. The
    // 6 is the length of "open: "; what follows is a URL. The result is empty if nothing was
    // opened.
    for (auto Line = Dialogs.Shown.crbegin(); Line != Dialogs.Shown.crend(); ++Line) {
      if (Line->startsWith("open: ")) return QUrl(Line->mid(6)).toLocalFile();
    }
    return {};
  }
};

TEST_F(EntryActions, OpensTheArchiveItIsGivenAndNamesItInTheTitle) {
  EXPECT_EQ(Form.windowTitle(), "Corvane");
  OpenSample();
  EXPECT_EQ(ShownNames(), (QStringList{"b.txt", "dir/a.txt", "c.txt"}));
  EXPECT_EQ(NameText(), PathOf("docs.zip"));
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("docs.zip — Corvane"));
  EXPECT_FALSE(HintVisible());
}

TEST_F(EntryActions, TitleGoesBackWhenTheWindowForgetsItsArchive) {
  OpenSample();
  WriteFile(PathOf("text.txt"), "no archive");
  // A failed opening does not fall back on the archive shown before: the window lets go of
  // docs.zip, and its title loses the file name.
  Form.OpenArchive(PathOf("text.txt"));
  EXPECT_EQ(Dialogs.Shown, QStringList{"error: Error al abrir el fichero. Parece que es incorrecto o está corrupto."});
  EXPECT_EQ(Form.windowTitle(), "Corvane");
  Form.OpenArchive(PathOf("missing.zip"));
  EXPECT_EQ(Dialogs.Shown.back(), QStringLiteral("error: El fichero «%1» no existe.").arg(PathOf("missing.zip")));
}

TEST_F(EntryActions, ClickingATitleSortsByItAndAgainTheOtherWay) {
  OpenSample();
  // Ascending size gives the same rows as the archive's order, so it is the second click, which
  // turns them round, that shows the sorting at work.
  ClickTitle(2);
  EXPECT_EQ(ShownNames(), (QStringList{"b.txt", "dir/a.txt", "c.txt"}));
  ClickTitle(2);
  EXPECT_EQ(ShownNames(), (QStringList{"c.txt", "dir/a.txt", "b.txt"}));
  // A title not sorted by yet starts ascending, even though the size column was left descending.
  ClickTitle(0);
  EXPECT_EQ(ShownNames(), (QStringList{"b.txt", "c.txt", "dir/a.txt"}));
  ClickTitle(0);
  ClickTitle(0);  // a third click: the archive's order again
  EXPECT_EQ(ShownNames(), (QStringList{"b.txt", "dir/a.txt", "c.txt"}));
}

TEST_F(EntryActions, ListingWidensTheDateColumnToItsTimesAndKeepsTheNames) {
  OpenSample();
  // 205 is the name column's own starting width. Listing may widen the date column to fit its text
  // but must leave this one as it was.
  EXPECT_EQ(Grid().columnWidth(0), 205);
  EXPECT_GE(Grid().columnWidth(4), Grid().fontMetrics().horizontalAdvance(BodyRows()[0][4]));
  EXPECT_EQ(Grid().model()->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

TEST_F(EntryActions, ExtractsOnlyTheSelectedEntriesWhateverTheOrderShown) {
  OpenSample();
  ClickTitle(2);
  ClickTitle(2);  // c.txt, dir/a.txt, b.txt
  SelectShown({0, 2});
  ASSERT_TRUE(QDir(Temp.path()).mkdir("out"));
  Dialogs.FolderAnswers = {PathOf("out")};
  Trigger("ActionExtractSelected");
  // The folder is asked for first and the closing message comes last. No question stands between
  // them, since the folder is empty.
  EXPECT_EQ(Dialogs.Shown, (QStringList{FolderDialog, Extracted}));
  EXPECT_EQ(ReadFile(PathOf("out/c.txt")), QByteArray(3000, 'c'));
  EXPECT_EQ(ReadFile(PathOf("out/b.txt")), "beta");
  // The entry left out must not leave even its folder behind.
  EXPECT_FALSE(QFileInfo::exists(PathOf("out/dir")));
}

TEST_F(EntryActions, AsksOnlyAboutTheSelectedEntriesThatWouldReplaceAFile) {
  OpenSample();
  ASSERT_TRUE(QDir(Temp.path()).mkdir("out"));
  // Both files are in the way, but only c.txt is selected. A question about b.txt would mean that
  // the check looks at the whole archive.
  WriteFile(PathOf("out/b.txt"), "old b");
  WriteFile(PathOf("out/c.txt"), "old c");
  SelectShown({2});
  Dialogs.FolderAnswers = {PathOf("out")};
  Dialogs.Answers = {anNo};
  Trigger("ActionExtractSelected");
  // Folder dialog, one question, closing message. The ASSERT also guards the indexing below.
  ASSERT_EQ(Dialogs.Shown.size(), 3);
  EXPECT_TRUE(Dialogs.Shown[1].startsWith(QStringLiteral("question: El fichero «%1» ya existe.").arg(PathOf("out/c.txt"))));
  EXPECT_EQ(Dialogs.Shown[2], Extracted);
  // Answering No keeps the old file, and the run still ends with the usual message rather than
  // with an error.
  EXPECT_EQ(ReadFile(PathOf("out/b.txt")), "old b");
  EXPECT_EQ(ReadFile(PathOf("out/c.txt")), "old c");
}

TEST_F(EntryActions, WithNothingListedTheSelectionActionsDoNothing) {
  // No archive is open here, so the actions must stop before their first dialog, be it the folder
  // choice or the question.
  for (const char* Action : {"ActionExtractSelected", "ActionDelete"}) {
    Trigger(Action);
  }
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

TEST_F(EntryActions, DoubleClickOpensAPrivateCopyWithTheDefaultApplication) {
  OpenSample();
  ClickTitle(0);
  ClickTitle(0);  // dir/a.txt, c.txt, b.txt
  // Row 0 shows dir/a.txt, while entry 0 of the archive is b.txt, so the row must be mapped
  // through the sorting. The click is in column 2, since a double click opens the entry from other
  // columns than the name too.
  emit Grid().doubleClicked(Grid().model()->index(0, 2));
  ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
  const QString Copy = Opened();
  EXPECT_TRUE(Copy.endsWith("/dir/a.txt")) << Copy.toStdString();
  EXPECT_TRUE(Copy.startsWith(QDir::tempPath() + "/corvane-"));
  EXPECT_EQ(ReadFile(Copy), "alpha");
  // Drops the last three parts of the path, a.txt, dir and the folder that holds them, which
  // leaves the private folder itself.
  const QString Private = Copy.section('/', 0, -4);
  // On a folder, the execute right is what lets someone enter it. Neither the group nor others may
  // list it, and others may not pass through it either.
  EXPECT_EQ(QFile::permissions(Private) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
}

TEST_F(EntryActions, SaysSoWhenNoApplicationOpensTheEntry) {
  OpenSample();
  Dialogs.ShellOpens = false;
  // Emits the grid's own signal in place of a real double click; with no sorting, row 0 is b.txt.
  emit Grid().RowDoubleClicked(0);
  EXPECT_EQ(Dialogs.Shown.back(), QStringLiteral("error: No hay ninguna aplicación que abra «b.txt»."));
}

TEST_F(EntryActions, ThePrivateCopiesGoWithTheWindow) {
  WriteArchive(PathOf("docs.zip"), {{"b.txt", "beta"}});
  // The window owns the dialogs through the unique_ptr. This plain pointer is only for looking at
  // them and dangles once Other is gone, so the path is copied out inside the block.
  auto* Scripted = new TScriptedDialogs;
  QString Copy;
  {
    TForm3 Other(std::unique_ptr<TDialogs>{Scripted});
    Other.OpenArchive(PathOf("docs.zip"));
    emit Other.findChild<TStringGrid*>("StringGrid1")->RowDoubleClicked(0);
    ASSERT_FALSE(Scripted->Shown.isEmpty());
    Copy = QUrl(Scripted->Shown.back().mid(6)).toLocalFile();
    EXPECT_TRUE(QFileInfo::exists(Copy));
  }
  EXPECT_FALSE(QFileInfo::exists(Copy));
  // This entry has no folder of its own, so dropping two parts is enough to reach the private
  // folder, which must be gone as well as the file in it.
  EXPECT_FALSE(QFileInfo::exists(Copy.section('/', 0, -3)));
}

TEST_F(EntryActions, DraggingOutCarriesTheSelectedEntriesExtracted) {
  OpenSample();
  SelectShown({0, 1});
  // Stands for the mouse gesture. The entries have to be extracted before the drag starts, because
  // it carries paths of real files.
  emit Grid().DragRequested();
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  ASSERT_TRUE(Dialogs.Shown[0].startsWith("drag: "));
  // The scripted dialogs write a drag as one line with the paths joined by "|".
  const QStringList Paths = Dialogs.Shown[0].mid(6).split('|');
  ASSERT_EQ(Paths.size(), 2);
  EXPECT_TRUE(Paths[0].endsWith("/b.txt"));
  // A dragged entry keeps its folder below the extraction folder, so entries of the same name in
  // different folders do not collide.
  EXPECT_TRUE(Paths[1].endsWith("/dir/a.txt"));
  EXPECT_EQ(ReadFile(Paths[0]), "beta");
  EXPECT_EQ(ReadFile(Paths[1]), "alpha");
}

TEST_F(EntryActions, AFailedEntryIsReportedAndNothingIsDragged) {
  WriteArchive(PathOf("docs.zip"), {{"b.txt", "beta", 0}});
  DamageEntry(PathOf("docs.zip"), "b.txt");
  Form.OpenArchive(PathOf("docs.zip"));
  // Nothing is selected by hand: opening the archive has already selected its first row, b.txt.
  emit Grid().DragRequested();
  // The whole list is compared, so a "drag: " line after the error would fail the test too.
  EXPECT_EQ(Dialogs.Shown, (QStringList{"error: Se ha producido un error al extraer los ficheros.\n\nEntradas no "
                                        "extraídas: 1\nb.txt: CRC error in entry b.txt"}));
}

TEST_F(EntryActions, DeletesTheSelectedEntriesOnceTheUserSaysSo) {
  OpenSample();
  SelectShown({0});
  Dialogs.Answers = {anYes};
  Trigger("ActionDelete");
  EXPECT_EQ(Dialogs.Shown, QStringList{QStringLiteral("question: ¿Desea eliminar «b.txt» del archivo comprimido? [Sí|No]")});
  EXPECT_EQ(ArchiveNames(PathOf("docs.zip")), (QStringList{"dir/a.txt", "c.txt"}));
  EXPECT_EQ(ShownNames(), (QStringList{"dir/a.txt", "c.txt"}));
  // The window still has its archive object after the deletion, but the file is not held open.
  EXPECT_EQ(xf()->Mode(), zmClosed);

  // These are rows of the new, shorter list: dir/a.txt and c.txt. With more than one entry the
  // question gives their number in place of a name.
  SelectShown({0, 1});
  Dialogs.Answers = {anYes};
  Trigger("ActionDelete");
  EXPECT_EQ(Dialogs.Shown.back(),
            QStringLiteral("question: ¿Desea eliminar del archivo comprimido las 2 entradas seleccionadas? [Sí|No]"));
  EXPECT_EQ(ArchiveNames(PathOf("docs.zip")), QStringList());
  // RowCount includes the title row, so 1 means that no entry is left.
  EXPECT_EQ(Grid().RowCount(), 1);
}

TEST_F(EntryActions, DeclinedDeleteLeavesTheArchiveAlone) {
  OpenSample();
  // Comparing all the bytes also catches an archive that was rewritten with the same entries.
  const QByteArray Before = ReadFile(PathOf("docs.zip"));
  SelectShown({0, 2});
  Dialogs.Answers = {anNo};
  Trigger("ActionDelete");
  EXPECT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_EQ(ReadFile(PathOf("docs.zip")), Before);
  EXPECT_EQ(ShownNames(), (QStringList{"b.txt", "dir/a.txt", "c.txt"}));
}

TEST_F(EntryActions, ContextMenuOffersTheSelectionsActions) {
  OpenSample();
  QContextMenuEvent Click(QContextMenuEvent::Mouse, QPoint(5, 5), Grid().viewport()->mapToGlobal(QPoint(5, 5)));
  // sendEvent delivers at once, so the menu line is there on return. A "-" in it marks a
  // separator.
  QCoreApplication::sendEvent(Grid().viewport(), &Click);
  EXPECT_EQ(Dialogs.Shown,
            QStringList{"menu: Extraer seleccionados|Eliminar|-|Propiedades|Propiedades del archivo"});
}

TEST_F(EntryActions, AboutNamesTheVersionTheLicenceAndEveryLibraryWithItsVersion) {
  Trigger("ActionAbout");
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  const QString About = Dialogs.Shown[0];
  EXPECT_TRUE(QRegularExpression("^about: Acerca de Corvane: Corvane \\d+\\.\\d+\\.\\d+\\n").match(About).hasMatch())
      << About.toStdString();
  EXPECT_TRUE(About.contains("licencia MIT"));
  // Takes all that follows the heading, one library a line.
  const QStringList Libraries = About.section(QStringLiteral("\n\nBibliotecas:\n"), 1).split('\n');
  QStringList Names;
  for (const QString& Library : Libraries) {
    // A name, a space and a version of at least two numbers, with one small letter allowed at the
    // end: "Name 1.2.3a" passes, "Name 1" does not.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z][A-Za-z0-9-]* \\d+(\\.\\d+)+[a-z]?$").match(Library).hasMatch())
        << Library.toStdString();
    Names << Library.section(' ', 0, 0);
  }
  // The box may list the libraries in any order. Sorting by character code puts capitals first,
  // hence ISA-L and Qt before the lib names.
  Names.sort();
  EXPECT_EQ(Names, (QStringList{"ISA-L", "Qt", "libbz2", "libcrypto", "libdeflate", "liblzma", "libzstd", "zlib"}));
  // zlibVersion() asks the library loaded at run time, whereas QT_VERSION_STR is fixed when the
  // test is compiled.
  EXPECT_TRUE(Libraries.contains("zlib " + QString::fromLatin1(zlibVersion())));
  EXPECT_TRUE(Libraries.contains(QStringLiteral("Qt " QT_VERSION_STR)));
}

struct TShortcutCase {
  QKeyCombination Keys;
  const char* First;  // the first thing the action shows
};

// Takes over OpenSample and the other helpers and runs once for each key below.
class Shortcut : public EntryActions, public ::testing::WithParamInterface<TShortcutCase> {};

TEST_P(Shortcut, TriggersItsAction) {
  OpenSample();
  SelectShown({0});
  Form.activateWindow();
  // Qt hands a window's shortcuts out only while that window is active, so without this the key
  // press would reach no action.
  QApplication::setActiveWindow(&Form);
  // The key goes to the list, as it would in use; the shortcut has to work while the list has the
  // focus.
  QTest::keyClick(&Grid(), GetParam().Keys.key(), GetParam().Keys.keyboardModifiers());
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_TRUE(Dialogs.Shown[0].startsWith(QString::fromUtf8(GetParam().First))) << Dialogs.Shown[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Shortcut,
    ::testing::Values(TShortcutCase{Qt::CTRL | Qt::Key_N, "save: Nombre del fichero ZIP"},
                      TShortcutCase{Qt::CTRL | Qt::Key_O, "dialog: Nombre del fichero ZIP"},
                      TShortcutCase{Qt::CTRL | Qt::Key_E, "folder: Seleccione"},
                      TShortcutCase{Qt::CTRL | Qt::SHIFT | Qt::Key_E, "folder: Seleccione"},
                      TShortcutCase{Qt::CTRL | Qt::Key_T, "information: El fichero parece correcto"},
                      TShortcutCase{QKeyCombination(Qt::Key_Delete), "question: ¿Desea eliminar «b.txt»"},
                      TShortcutCase{QKeyCombination(Qt::Key_F1), "about: Acerca de Corvane"}));

TEST_F(EntryActions, CtrlQClosesTheWindow) {
  Form.activateWindow();
  QApplication::setActiveWindow(&Form);
  QTest::keyClick(&Grid(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(Form.isVisible());
}

// Each test starts from empty settings: nothing of this one reaches another.
class RememberedSettings : public EntryActions {
protected:
  // The settings outlive the window and would be read by the next test's. Each test here closes
  // Form itself, so what was saved on closing is cleared as well.
  ~RememberedSettings() override { QSettings(QSettings::IniFormat, QSettings::UserScope, "Corvane", "Corvane").clear(); }
};

TEST_F(RememberedSettings, LastFolderGeometryAndChosenColumnWidthsComeBack) {
  OpenSample();
  // Within the test screen's 800 x 600: a window is never larger than its screen.
  Form.resize(760, 500);
  // A width set on the header counts as the user's own choice, and only such widths are
  // remembered.
  Grid().horizontalHeader()->resizeSection(0, 300);
  // Closing is what saves, so the size and the width must be set before it.
  Form.close();

  auto* Scripted = new TScriptedDialogs;
  TForm3 Second(std::unique_ptr<TDialogs>{Scripted});
  EXPECT_EQ(Second.size(), QSize(760, 500));
  EXPECT_EQ(Second.findChild<TStringGrid*>("StringGrid1")->columnWidth(0), 300);
  // The folder of the archive opened last becomes the starting folder of both open dialogs.
  EXPECT_EQ(Second.findChild<TOpenDialog*>("OpenDialogZIP")->InitialDir(), Temp.path());
  EXPECT_EQ(Second.findChild<TOpenDialog*>("OpenDialog1")->InitialDir(), Temp.path());
  Second.OpenArchive(PathOf("docs.zip"));
  Second.findChild<QAction*>("ActionExtract")->trigger();
  // The folder dialog for extracting starts there too.
  EXPECT_EQ(Scripted->FolderStarts, QStringList{Temp.path()});
}

// A width saved for a column that is no longer there is passed over; the others come back.
TEST_F(RememberedSettings, WidthsAreKeptByColumn) {
  // Close first: the window saves its own widths on closing and could overwrite the map written
  // below.
  Form.close();
  QSettings Settings(QSettings::IniFormat, QSettings::UserScope, "Corvane", "Corvane");
  Settings.setValue("ColumnWidths", QVariantMap{{"Gone", 50}, {"Modified", 150}, {"Name", 250}});
  Settings.sync();
  const TForm3 Second(std::make_unique<TScriptedDialogs>());
  const auto& Grid = *Second.findChild<TStringGrid*>("StringGrid1");
  EXPECT_EQ(Grid.columnWidth(0), 250);
  // The map has nothing for this column, so it keeps its starting width of 93.
  EXPECT_EQ(Grid.columnWidth(1), 93);
  EXPECT_EQ(Grid.columnWidth(4), 150);
}

TEST_F(RememberedSettings, WidthsTheUserNeverSetAreNotRemembered) {
  OpenSample();  // widens the date column to its texts
  Form.close();
  const TForm3 Second(std::make_unique<TScriptedDialogs>());
  // The listing had widened this column, but the new window starts at 69 again, since the user
  // never touched it. The same goes for the window's size below.
  EXPECT_EQ(Second.findChild<TStringGrid*>("StringGrid1")->columnWidth(4), 69);
  EXPECT_EQ(Second.size(), QSize(652, 406));
}

}  // namespace
}  // namespace corvane
