#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

using TestAction = TWindowTest;

const QString ZipDialog = QStringLiteral("dialog: Nombre del fichero ZIP");
const QString LooksRight = QStringLiteral("information: El fichero parece correcto");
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

TEST_F(TestAction, WarnsAboutAFileThatIsNoArchive) {
  WriteFile(PathOf("notes.txt"), "just text");
  Dialogs.FileAnswers = {{PathOf("notes.txt")}};
  Trigger("ActionOpen");
  Dialogs.Shown.clear();
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, QStringList{LooksWrong});
  EXPECT_EQ(NameText(), PathOf("notes.txt"));
}

TEST_F(TestAction, WarnsAboutAFileThatIsGone) {
  Dialogs.FileAnswers = {{PathOf("gone.zip")}};
  Trigger("ActionNuevoZIP");
  QFile::remove(PathOf("gone.zip"));
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, (QStringList{ZipDialog, LooksWrong}));
}

TEST_F(TestAction, ConfirmsTheCurrentArchiveWithoutTouchingTheList) {
  Dialogs.FileAnswers = {{PathOf("new.zip")}};
  Trigger("ActionNuevoZIP");
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, (QStringList{ZipDialog, LooksRight}));
  EXPECT_EQ(GridRow(0), QStringList(6));
}

}  // namespace
}  // namespace corvane
