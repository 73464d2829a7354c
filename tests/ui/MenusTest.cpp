// The menu button's menu and the list's context menu, by mouse and by keyboard; the properties,
// extracting beside the archive, and the archives opened last.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

#include "archive/LocalEntry.hpp"
#include "tests/ui/WindowTestSupport.hpp"
#include "ui/RecentArchives.hpp"

namespace corvane {
namespace {

// Checks the menus, the properties, extraction beside the archive and the list of archives opened
// last. Menus and dialogs are recorded as lines of text and take answers set beforehand, so a test
// compares the whole exchange afterwards. Properties are kept as rows and looked up by label. The
// recent list is reached through free functions rather than the window, and the fixture empties it
// first so that no earlier test's archives count.
const QString MainMenu = QStringLiteral(
    "menu: Nuevo|Abrir fichero|Abiertos recientemente|-|Añadir ficheros|Añadir carpeta…|-|Extraer ficheros|"
    "Extraer seleccionados|Extraer aquí|Extraer en «docs»/|-|Testear|Eliminar|Propiedades del archivo|-|Buscar|"
    "[Subir]|Lista completa|Cerrar el archivo|-|Acerca de Corvane|Salir");
const QString EntryMenu = QStringLiteral("menu: Extraer seleccionados|Eliminar|-|Propiedades|Propiedades del archivo");

class Menus : public TWindowTest {
protected:
  Menus() { ClearRecentArchives(); }
  void OpenSample() {
    WriteArchive(PathOf("docs.zip"), {{"b.txt", "beta"}, {"dir/a.txt", "alpha"}});
    Form.OpenArchive(PathOf("docs.zip"));
    ShowFlatList();
    // Drops whatever opening has recorded, so that a test can compare the entire list with what
    // its own steps cause.
    Dialogs.Shown.clear();
  }
  void SelectRow(int Row) {
    Grid().clearSelection();
    Grid().setCurrentIndex(Grid().model()->index(Row, 0));
  }
  QString Property(const QString& Label) const {
    for (const TPropertyRow& Row : Dialogs.PropertiesShown) {
      if (Row.Label == Label) return Row.Value;
    }
    // A row that is missing reads differently from one with an empty value, so the two failures
    // can be told apart.
    return QStringLiteral("(missing)");
  }
  // As the menu is about to show, when it reads the list again.
  QMenu& RecentMenu() const {
    emit Form.findChild<QMenu*>(QStringLiteral("MainMenu"))->aboutToShow();
    return *Form.findChild<QMenu*>(QStringLiteral("RecentMenu"));
  }
  QStringList RecentItems() const {
    QStringList Items;
    for (const QAction* Action : RecentMenu().actions()) Items << (Action->isSeparator() ? "-" : Action->text());
    return Items;
  }
};

TEST_F(Menus, F10OpensTheMenuWithEveryActionAndNamesTheArchive) {
  OpenSample();
  Form.activateWindow();
  QApplication::setActiveWindow(&Form);
  QTest::keyClick(&Grid(), Qt::Key_F10);
  // The sample is listed flat, with no folder above to go to, and the item for going up is the one
  // in brackets. The name «docs» is the archive's file name without its extension.
  EXPECT_EQ(Dialogs.Shown, QStringList{MainMenu});
}

TEST_F(Menus, TheMenuKeyAndShiftF10OpenTheListsContextMenu) {
  OpenSample();
  Grid().setFocus();
  QTest::keyClick(&Grid(), Qt::Key_Menu);
  QTest::keyClick(&Grid(), Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(Dialogs.Shown, (QStringList{EntryMenu, EntryMenu}));
}

TEST_F(Menus, ThePropertiesOfTheSelectedEntryFromTheContextMenu) {
  OpenSample();
  SelectRow(1);
  Dialogs.MenuAnswers = {"Propiedades"};
  QTest::keyClick(&Grid(), Qt::Key_Menu);
  EXPECT_EQ(Dialogs.Shown.back(), "properties: Propiedades de «dir/a.txt»");
  EXPECT_EQ(Property("Tamaño"), "5 bytes");
  EXPECT_EQ(Property("Método"), "Deflate");
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

TEST_F(Menus, ALinksPropertiesGiveItsTargetAndAnEncryptedEntrysItsCipher) {
  // The target need not exist: a symbolic link keeps its path as text, and that text is what the
  // properties must give.
  ASSERT_TRUE(QFile::link("some/target.txt", PathOf("link")));
  {
    TZipFile Zip;
    Zip.Open(PathOf("odd.zip").toStdU16String(), zmWrite);
    // Added before encryption is turned on, so the link, row 0, stays plain while secret.txt, row
    // 1, is encrypted.
    Zip.Add({LocalFileItem(PathOf("link").toStdU16String(), u"link", 8, lpStore)});
    Zip.SetPassword(TPassword("clave"));
    Zip.SetEncryption(true);
    Zip.Add(TBytes{'s', 'e', 'c', 'r', 'e', 't'}, u"secret.txt");
    Zip.Close();
  }
  Form.OpenArchive(PathOf("odd.zip"));
  SelectRow(0);
  Trigger("ActionProperties");
  EXPECT_EQ(Property("Destino del enlace"), "some/target.txt");
  EXPECT_EQ(Property("Tipo"), "Enlace simbólico");
  SelectRow(1);
  Trigger("ActionProperties");
  EXPECT_EQ(Property("Cifrado"), "AES-256");
  // Telling the cipher must not need the password, so no record may mention one.
  EXPECT_EQ(Dialogs.Shown.filter("password").size(), 0);
}

TEST_F(Menus, TheArchivesPropertiesCountItsEntries) {
  OpenSample();
  Trigger("ActionArchiveProperties");
  EXPECT_EQ(Dialogs.Shown, QStringList{"properties: Propiedades de «docs.zip»"});
  EXPECT_EQ(Property("Archivo"), PathOf("docs.zip"));
  // No entry names dir/ itself, so it does not count as a folder; the size is that of beta and
  // alpha, 4 + 5 = 9 bytes.
  EXPECT_EQ(Property("Entradas"), "2 (2 ficheros, 0 carpetas)");
  EXPECT_EQ(Property("Tamaño sin comprimir"), "9 bytes");
  EXPECT_EQ(Property("Directorio central"), "Correcto");
}

TEST_F(Menus, ADamagedArchivesPropertiesSayItWasReadFromItsLocalHeaders) {
  WriteArchive(PathOf("cut.zip"), {{"a.txt", "alpha"}, {"b.txt", "beta"}});
  QFile Cut(PathOf("cut.zip"));
  // In a ZIP file the central directory follows the entries, so cutting the end leaves the data of
  // both whole and they can still be read from their local headers.
  ASSERT_TRUE(Cut.resize(Cut.size() - 22));
  Dialogs.Answers = {anYes};
  Form.OpenArchive(PathOf("cut.zip"));
  Trigger("ActionArchiveProperties");
  EXPECT_TRUE(Property("Directorio central").startsWith("Dañado o ausente: entradas leídas de sus cabeceras locales"))
      << Property("Directorio central").toStdString();
  EXPECT_EQ(Property("Entradas completas"), "2");
}

TEST_F(Menus, WithoutASelectionPropertiesAreTheArchives) {
  OpenSample();
  Grid().clearSelection();
  Trigger("ActionProperties");
  EXPECT_EQ(Dialogs.Shown, QStringList{"properties: Propiedades de «docs.zip»"});
}

TEST_F(Menus, ExtractHerePutsEveryEntryBesideTheArchive) {
  OpenSample();
  // Only b.txt is selected, yet dir/a.txt must come out too: this action takes the whole archive
  // whatever the selection.
  SelectRow(0);
  Trigger("ActionExtractHere");
  EXPECT_EQ(Dialogs.Shown, QStringList{Extracted});
  EXPECT_EQ(ReadFile(PathOf("b.txt")), "beta");
  EXPECT_EQ(ReadFile(PathOf("dir/a.txt")), "alpha");
}

TEST_F(Menus, ExtractIntoAFolderNamedAfterTheArchiveAsksBeforeReplacing) {
  OpenSample();
  ASSERT_TRUE(QDir().mkpath(PathOf("docs")));
  WriteFile(PathOf("docs/b.txt"), "mine");
  // One answer is enough, as b.txt is the only name already there. A no keeps that file and lets
  // the rest go on.
  Dialogs.Answers = {anNo};
  Trigger("ActionExtractToFolder");
  EXPECT_EQ(Dialogs.Shown.size(), 2);
  EXPECT_TRUE(Dialogs.Shown[0].startsWith("question: El fichero «" + PathOf("docs/b.txt") + "» ya existe."));
  EXPECT_EQ(Dialogs.Shown[1], Extracted);
  EXPECT_EQ(ReadFile(PathOf("docs/b.txt")), "mine");
  EXPECT_EQ(ReadFile(PathOf("docs/dir/a.txt")), "alpha");
}

TEST_F(Menus, ExtractIntoAFolderSaysWhenTheFolderCannotBeMade) {
  OpenSample();
  // A plain file holding the name makes creating the folder fail whatever the user's rights, so no
  // permissions need setting up.
  WriteFile(PathOf("docs"), "a file where the folder would go");
  Trigger("ActionExtractToFolder");
  EXPECT_EQ(Dialogs.Shown, QStringList{"error: No se ha podido crear la carpeta «" + PathOf("docs") + "»."});
}

TEST_F(Menus, ExtractBesideWithoutAnArchiveAsksForOneFirst) {
  Trigger("ActionExtractHere");
  EXPECT_EQ(Dialogs.Shown, QStringList{"dialog: Nombre del fichero ZIP"});
  auto* ToFolder = Form.findChild<QAction*>(QStringLiteral("ActionExtractToFolder"));
  EXPECT_EQ(ToFolder->text(), "Extraer en una carpeta con su nombre");
  OpenSample();
  // The action's text follows the archive opened, without the menu having to be shown.
  EXPECT_EQ(ToFolder->text(), "Extraer en «docs»/");
}

TEST_F(Menus, TheArchivesOpenedLastAreOfferedNewestFirstAndKept) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  WriteArchive(PathOf("two.zip"), {{"b.txt", "beta"}});
  EXPECT_FALSE(RecentMenu().menuAction()->isEnabled());
  Form.OpenArchive(PathOf("one.zip"));
  Form.OpenArchive(PathOf("two.zip"));
  Form.OpenArchive(PathOf("one.zip"));
  EXPECT_EQ(RecentItems(), (QStringList{"&1 one.zip", "&2 two.zip", "-", "&Vaciar la lista"}));
  EXPECT_EQ(RecentArchives(), (QStringList{PathOf("one.zip"), PathOf("two.zip")}));
  // Index 1 is two.zip here, as opening one.zip again moved it to the front. Opening two.zip from
  // the menu swaps them once more.
  RecentMenu().actions()[1]->trigger();
  EXPECT_EQ(ZipFileName(), PathOf("two.zip"));
  EXPECT_EQ(RecentItems().mid(0, 2), (QStringList{"&1 two.zip", "&2 one.zip"}));
}

TEST_F(Menus, AnArchiveGoneSinceIsReportedAndLeavesTheList) {
  WriteArchive(PathOf("gone.zip"), {{"a.txt", "alpha"}});
  Form.OpenArchive(PathOf("gone.zip"));
  ASSERT_TRUE(QFile::remove(PathOf("gone.zip")));
  Dialogs.Shown.clear();
  RecentMenu().actions()[0]->trigger();
  EXPECT_EQ(Dialogs.Shown, QStringList{"error: El fichero «" + PathOf("gone.zip") + "» no existe."});
  EXPECT_EQ(RecentArchives(), QStringList());
  EXPECT_EQ(RecentItems(), (QStringList{"-", "&Vaciar la lista"}));
}

TEST(RecentArchives, KeepTheNewestOnceAndNoMoreThanEight) {
  QStringList List;
  for (int Nth = 0; Nth < 10; ++Nth) List = WithRecent(List, QString::number(Nth));
  // Ten go in, so the oldest two, 0 and 1, have dropped off the end.
  EXPECT_EQ(List, (QStringList{"9", "8", "7", "6", "5", "4", "3", "2"}));
  EXPECT_EQ(WithRecent(List, "5").mid(0, 3), (QStringList{"5", "9", "8"}));
  // The 5 was already there and is moved, not added: 5, 9, 8, 7, 6, 4, 3, 2 keeps all eight.
  EXPECT_EQ(WithRecent(List, "5").size(), 8);
}

}  // namespace
}  // namespace corvane
