#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

using TestAction = TWindowTest;

const QString ZipDialog = QStringLiteral("dialog: Nombre del fichero ZIP");
const QString LooksRight = QStringLiteral("information: El fichero parece correcto");
const QString InvalidArchive = QStringLiteral(
    "error: Error al abrir el fichero. Parece que es incorrecto o está corrupto.");
const QString LooksWrong = QStringLiteral("warning: El fichero no parece ser correcto.");

TEST_F(TestAction, WithoutANameOpensListsAndConfirms) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  Dialogs.FileAnswers = {{PathOf("one.zip")}};
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, (QStringList{ZipDialog, LooksRight}));
  ASSERT_EQ(BodyRows().size(), 1u);
  EXPECT_EQ(BodyRows()[0][0], "a.txt");
}

TEST_F(TestAction, WithoutANameEndsWhenTheDialogIsCancelled) {
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, QStringList{ZipDialog});
}

TEST_F(TestAction, WithoutANameANonArchiveGetsOneMessage) {
  WriteFile(PathOf("notes.txt"), "just text");
  Dialogs.FileAnswers = {{PathOf("notes.txt")}};
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, (QStringList{ZipDialog, InvalidArchive}));
  EXPECT_EQ(NameText(), "...");
}

TEST_F(TestAction, AfterAFailedOpenAsksForTheArchiveAgain) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  WriteFile(PathOf("notes.txt"), "just text");
  Dialogs.FileAnswers = {{PathOf("one.zip")}, {PathOf("notes.txt")}};
  Trigger("ActionOpen");
  Trigger("ActionOpen");
  Dialogs.Shown.clear();
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, QStringList{ZipDialog});  // not a verdict on notes.txt
}

TEST_F(TestAction, WarnsAboutACurrentArchiveThatIsNoLongerOne) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  Dialogs.FileAnswers = {{PathOf("one.zip")}};
  Trigger("ActionOpen");
  WriteFile(PathOf("one.zip"), "just text");
  Dialogs.Shown.clear();
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, QStringList{LooksWrong});
  EXPECT_EQ(NameText(), PathOf("one.zip"));
}

TEST_F(TestAction, SaysThatAFileThatIsGoneDoesNotExist) {
  Dialogs.FileAnswers = {{PathOf("gone.zip")}};
  Trigger("ActionNuevoZIP");
  QFile::remove(PathOf("gone.zip"));
  Dialogs.Shown.clear();
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, QStringList{"error: El fichero «" + PathOf("gone.zip") + "» no existe."});
}

TEST_F(TestAction, ConfirmsTheCurrentArchiveWithoutTouchingTheList) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  Dialogs.FileAnswers = {{PathOf("one.zip")}};
  Trigger("ActionOpen");
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}, {"b.txt", "beta"}});  // changed meanwhile
  Dialogs.Shown.clear();
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, QStringList{LooksRight});
  EXPECT_EQ(BodyRows().size(), 1u);
}

}  // namespace
}  // namespace corvane
