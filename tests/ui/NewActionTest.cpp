/*
 * Drives the window's action for a new ZIP through scripted dialogs, then checks the file on disk
 * and the state of the window. The tests queue file names in Dialogs.FileAnswers and button
 * answers in Dialogs.Answers before Trigger, because the action asks for them while it runs.
 * Dialogs.Shown records the dialogs in order, so comparing it proves both the texts and the
 * sequence. The cases run from plain creation and cancelling to replacing an existing file and
 * failing to create one.
 */
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>

#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

using NewAction = TWindowTest;

// The prefix is part of the record: "save: " tells this dialog from the open action's, which has
// the same title after "dialog: ".
const QString NewDialog = QStringLiteral("save: Nombre del fichero ZIP");

TEST_F(NewAction, CreatesAnEmptyArchiveUnderTheZipName) {
  Dialogs.FileAnswers = {{PathOf("report.txt")}};
  Trigger("ActionNuevoZIP");
  EXPECT_EQ(Dialogs.Shown, QStringList{NewDialog});
  EXPECT_EQ(ZipFileName(), PathOf("report.zip"));
  EXPECT_EQ(NameText(), PathOf("report.zip"));
  // An empty ZIP is just its end of central directory record, which takes 22 bytes without a
  // comment.
  EXPECT_EQ(QFileInfo(PathOf("report.zip")).size(), 22);
  ASSERT_NE(xf(), nullptr);
  EXPECT_EQ(xf()->Mode(), zmClosed);
  EXPECT_FALSE(HintVisible());
  EXPECT_FALSE(QFileInfo::exists(PathOf("report.txt")));
}

// Its titles stand over no row at all: nothing there looks selected.
TEST_F(NewAction, ANewArchiveListsNoRowUnderItsTitles) {
  Dialogs.FileAnswers = {{PathOf("empty.zip")}};
  Trigger("ActionNuevoZIP");
  EXPECT_EQ(Grid().model()->rowCount(), 0);
  EXPECT_FALSE(Grid().selectionModel()->hasSelection());
  EXPECT_FALSE(Grid().currentIndex().isValid());
  EXPECT_FALSE(Grid().horizontalHeader()->isHidden());
  // GridRow counts the titles as row 0, so it can be read although the model has no rows.
  EXPECT_EQ(GridRow(0)[0], "Nombre");
}

TEST_F(NewAction, CancelChangesNothing) {
  // With no file answer queued, the scripted dialog counts as cancelled.
  Trigger("ActionNuevoZIP");
  EXPECT_EQ(Dialogs.Shown, QStringList{NewDialog});
  EXPECT_EQ(xf(), nullptr);
  EXPECT_EQ(ZipFileName(), "");
  EXPECT_EQ(NameText(), "...");
  EXPECT_TRUE(HintVisible());
}

// Path must be the final name, ".zip" included, and the bracket at the end lists the buttons
// offered.
QString ReplaceQuestion(const QString& Path) {
  return "question: El fichero «" + Path +
         "» ya existe.\n¿Desea reemplazarlo por un archivo comprimido vacío? [Sí|No]";
}

TEST_F(NewAction, EmptiesAnExistingArchiveOnlyWhenTheUserSaysSo) {
  WriteArchive(PathOf("old.zip"), {{"a.txt", "alpha"}, {"b.txt", "beta"}});
  Dialogs.FileAnswers = {{PathOf("old")}};  // the question is about the name with ".zip"
  Dialogs.Answers = {anYes};
  Trigger("ActionNuevoZIP");
  // The extra parentheses keep the commas within the braces from splitting the macro's arguments.
  EXPECT_EQ(Dialogs.Shown, (QStringList{NewDialog, ReplaceQuestion(PathOf("old.zip"))}));
  EXPECT_EQ(QFileInfo(PathOf("old.zip")).size(), 22);
  EXPECT_EQ(ArchiveNames(PathOf("old.zip")), QStringList());
  EXPECT_EQ(NameText(), PathOf("old.zip"));
}

TEST_F(NewAction, NoToReplacingLeavesTheFileAndAsksForAnotherName) {
  WriteArchive(PathOf("old.zip"), {{"a.txt", "alpha"}, {"b.txt", "beta"}});
  const QByteArray Before = ReadFile(PathOf("old.zip"));
  // A No leads back to the save dialog, which takes the second name.
  Dialogs.FileAnswers = {{PathOf("old.zip")}, {PathOf("other.zip")}};
  Dialogs.Answers = {anNo};
  Trigger("ActionNuevoZIP");
  EXPECT_EQ(Dialogs.Shown, (QStringList{NewDialog, ReplaceQuestion(PathOf("old.zip")), NewDialog}));
  EXPECT_EQ(ReadFile(PathOf("old.zip")), Before);
  EXPECT_EQ(ZipFileName(), PathOf("other.zip"));
  EXPECT_EQ(QFileInfo(PathOf("other.zip")).size(), 22);
}

TEST_F(NewAction, NoToReplacingThenCancelChangesNothing) {
  WriteArchive(PathOf("listed.zip"), {{"a.txt", "alpha"}});
  const QByteArray Before = ReadFile(PathOf("listed.zip"));
  // The open action uses up the first answer and the save dialog the second, so after the No the
  // dialog finds none left and is cancelled.
  Dialogs.FileAnswers = {{PathOf("listed.zip")}, {PathOf("listed.zip")}};
  Dialogs.Answers = {anNo};
  Trigger("ActionOpen");
  Trigger("ActionNuevoZIP");
  EXPECT_EQ(ReadFile(PathOf("listed.zip")), Before);
  EXPECT_EQ(NameText(), PathOf("listed.zip"));
  ASSERT_EQ(BodyRows().size(), 1u);
  EXPECT_EQ(BodyRows()[0][0], "a.txt");
}

TEST_F(NewAction, StartsAFreshArchiveObject) {
  WriteArchive(PathOf("oem.zip"), {{"a.txt", "alpha"}}, false);
  Dialogs.FileAnswers = {{PathOf("oem.zip")}, {PathOf("fresh.zip")}};
  Trigger("ActionOpen");
  ASSERT_NE(xf(), nullptr);
  EXPECT_FALSE(xf()->UTF8Support());  // learnt from the listed archive
  Trigger("ActionNuevoZIP");
  // An archive object kept from the open action would still answer false here.
  EXPECT_TRUE(xf()->UTF8Support());
}

TEST_F(NewAction, ReportsAFileThatCannotBeCreated) {
  const QString Missing = PathOf("missing/new.zip");
  Dialogs.FileAnswers = {{Missing}};
  Trigger("ActionNuevoZIP");
  EXPECT_EQ(Dialogs.Shown, (QStringList{NewDialog, "report: Cannot create file \"" + Missing +
                                                       "\". No such file or directory."}));
  EXPECT_EQ(NameText(), "...");
  EXPECT_EQ(ZipFileName(), "");
  EXPECT_EQ(xf(), nullptr);
  EXPECT_TRUE(HintVisible());
}

// The failed name never stands over the entries of the archive listed before.
TEST_F(NewAction, FailureClearsTheNameAndTheListTogether) {
  WriteArchive(PathOf("listed.zip"), {{"a.txt", "alpha"}});
  // A folder under the chosen name counts as existing, so the question comes up, yet no file can
  // be created there even after a Yes.
  QDir().mkdir(PathOf("taken.zip"));
  Dialogs.FileAnswers = {{PathOf("listed.zip")}, {PathOf("taken.zip")}};
  Dialogs.Answers = {anYes};
  Trigger("ActionOpen");
  // Drops the open dialog's record, so that the indexes below count from the new action.
  Dialogs.Shown.clear();
  Trigger("ActionNuevoZIP");
  ASSERT_EQ(Dialogs.Shown.size(), 3);  // the dialog, the question and one report
  EXPECT_TRUE(Dialogs.Shown[2].startsWith("report: ")) << Dialogs.Shown[2].toStdString();
  EXPECT_EQ(NameText(), "...");
  EXPECT_EQ(GridRow(0)[0], "Nombre");
  // With no archive the grid holds one row of seven empty cells, whereas a new, empty archive has
  // no row.
  EXPECT_EQ(BodyRows(), std::vector<QStringList>{QStringList(7)});
  EXPECT_EQ(xf(), nullptr);
  EXPECT_TRUE(HintVisible());
}

TEST_F(NewAction, RefusesAMissingFolderOnceOpenHasRun) {
  Trigger("ActionOpen");  // cancelled, but the folder must exist from now on
  const QString Missing = PathOf("missing/new.zip");
  // The refused name is skipped within the same dialog, which takes the next answer: NewDialog is
  // recorded once, not twice.
  Dialogs.FileAnswers = {{Missing}, {PathOf("new.zip")}};
  Trigger("ActionNuevoZIP");
  EXPECT_EQ(Dialogs.Shown, (QStringList{"dialog: Nombre del fichero ZIP", NewDialog, "refused: " + Missing}));
  EXPECT_EQ(ZipFileName(), PathOf("new.zip"));
}

}  // namespace
}  // namespace corvane
