// The add action, the extract action and the drop under their progress dialog.
#include <QDir>

#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

const QString NewDialog = QStringLiteral("save: Nombre del fichero ZIP");
const QString FilesDialog = QStringLiteral("dialog: Añadir ficheros");
const QString Adding = QStringLiteral("progress: Añadiendo ficheros...");
const QString Extracting = QStringLiteral("progress: Extrayendo ficheros...");

// Takes the first column of each row, the entry's name, so that tests can compare the listing
// without sizes and dates.
QStringList Names(const std::vector<QStringList>& Rows) {
  QStringList Result;
  for (const QStringList& Row : Rows) {
    Result << Row[0];
  }
  return Result;
}

// An archive of two entries, listed, with two more files beside it and a folder to extract to.
class ProgressAction : public TWindowTest {
protected:
  ProgressAction() {
    WriteArchive(PathOf("two.zip"), {{"a.txt", "alpha"}, {"b.txt", QByteArray(3000, 'b')}});
    WriteFile(PathOf("c.txt"), QByteArray(1000, 'c'));
    WriteFile(PathOf("d.txt"), QByteArray(1000, 'd'));
    QDir().mkdir(PathOf("out"));
    Dialogs.FileAnswers = {{PathOf("two.zip")}};
    Trigger("ActionOpen");
    // Forgets the opening's dialogs, so that the tests see only those of their own action.
    Dialogs.Shown.clear();
    // With no delay the progress dialog is due at once, so even work as short as this shows it.
    Dialogs.ProgressAfter = std::chrono::milliseconds(0);
  }
};

TEST_F(ProgressAction, AddShowsTheFilesAsTheyGo) {
  Dialogs.FileAnswers = {{PathOf("c.txt"), PathOf("d.txt")}};
  Trigger("ActionAddFiles");
  EXPECT_EQ(Dialogs.Shown, (QStringList{FilesDialog, Adding}));
  // Only the last text is compared, as it is the one that does not depend on how many reports the
  // dialog had time to show.
  EXPECT_EQ(Dialogs.ProgressShown.back(), "d.txt 100%");
  EXPECT_EQ(Names(BodyRows()), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
  // The window must not keep the archive open once the action is over.
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

TEST_F(ProgressAction, CancelledAddListsTheArchiveAsItNowIs) {
  // The whole file is kept for comparison: a cancelled add must leave the archive the same byte
  // for byte, not merely with the same names.
  const QByteArray Before = ReadFile(PathOf("two.zip"));
  Dialogs.CancelProgress = true;
  Dialogs.FileAnswers = {{PathOf("c.txt"), PathOf("d.txt")}};
  Trigger("ActionAddFiles");
  EXPECT_EQ(Dialogs.Shown, (QStringList{FilesDialog, Adding}));
  EXPECT_EQ(ReadFile(PathOf("two.zip")), Before);
  EXPECT_EQ(Names(BodyRows()), (QStringList{"a.txt", "b.txt"}));
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

TEST_F(ProgressAction, AddReportsAFailureAfterItsDialogAsBefore) {
  const QString Missing = PathOf("missing.txt");
  // The missing file stands between two good ones, so the failure comes when c.txt has already had
  // its turn. The archive must still end without c.txt: an add takes effect as a whole or not at
  // all.
  Dialogs.FileAnswers = {{PathOf("c.txt"), Missing, PathOf("d.txt")}};
  Trigger("ActionAddFiles");
  // The order matters here: the report follows the progress line, so the error is shown after the
  // run and not from within it.
  EXPECT_EQ(Dialogs.Shown,
            (QStringList{FilesDialog, Adding,
                         "report: Cannot open file \"" + Missing + "\". No such file or directory."}));
  EXPECT_EQ(ArchiveNames(PathOf("two.zip")), (QStringList{"a.txt", "b.txt"})) << "as it was";
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

TEST_F(ProgressAction, ExtractShowsTheEntriesAsTheyGo) {
  Dialogs.FolderAnswers = {PathOf("out")};
  Trigger("ActionExtract");
  EXPECT_EQ(Dialogs.Shown, (QStringList{FolderDialog, Extracting, Extracted}));
  EXPECT_EQ(Dialogs.ProgressShown.back(), "b.txt 100%");
  EXPECT_EQ(ReadFile(PathOf("out/b.txt")), QByteArray(3000, 'b'));
}

TEST_F(ProgressAction, CancelledExtractShowsNoMessage) {
  Dialogs.CancelProgress = true;
  Dialogs.FolderAnswers = {PathOf("out")};
  Trigger("ActionExtract");
  // After a cancel neither the success message nor a failure report follows, since the user
  // already knows why the work stopped.
  EXPECT_EQ(Dialogs.Shown, (QStringList{FolderDialog, Extracting}));
  // a.txt and b.txt must both be absent, so a cancel leaves no partly written file behind either.
  EXPECT_EQ(QDir(PathOf("out")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

TEST_F(ProgressAction, ShortWorkShowsNoDialog) {
  // Ten minutes is far longer than the work takes, so the dialog never falls due. This overrides
  // the zero delay set by the fixture.
  Dialogs.ProgressAfter = std::chrono::minutes(10);
  Dialogs.FileAnswers = {{PathOf("c.txt")}};
  Dialogs.FolderAnswers = {PathOf("out")};
  Trigger("ActionAddFiles");
  Trigger("ActionExtract");
  EXPECT_EQ(Dialogs.Shown, (QStringList{FilesDialog, FolderDialog, Extracted}));
  EXPECT_EQ(Dialogs.ProgressShown, QStringList());
}

using ProgressDrop = TWindowTest;

// The suite uses the plain window fixture under another name, so no archive is open and the drop
// has to ask for a new one.
TEST_F(ProgressDrop, CancelledDropListsTheNewArchive) {
  WriteFile(PathOf("a.txt"), "alpha");
  Dialogs.ProgressAfter = std::chrono::milliseconds(0);
  Dialogs.CancelProgress = true;
  // The answer has no extension, and the archive is then found as dropped.zip.
  Dialogs.FileAnswers = {{PathOf("dropped")}};
  // The drop counts as accepted even though its work is cancelled afterwards.
  EXPECT_TRUE(DropOn(Hint(), {PathOf("a.txt")}));
  EXPECT_EQ(Dialogs.Shown, (QStringList{NewDialog, Adding}));
  EXPECT_EQ(ArchiveNames(PathOf("dropped.zip")), QStringList());
  // Nothing was added, yet the heading row is there: the window lists the new, empty archive
  // instead of staying in its first state.
  EXPECT_EQ(GridRow(0)[0], "Nombre");  // listed
  EXPECT_EQ(BodyRows().size(), 0u);
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

TEST_F(ProgressDrop, DropShowsTheFilesAsTheyGo) {
  WriteFile(PathOf("a.txt"), "alpha");
  WriteFile(PathOf("b.txt"), "beta");
  Dialogs.ProgressAfter = std::chrono::milliseconds(0);
  Dialogs.FileAnswers = {{PathOf("dropped")}};
  // Unlike the add action, which reports a missing file and keeps nothing, a drop passes over
  // missing.txt without a message and still adds the files on either side of it.
  EXPECT_TRUE(DropOn(Hint(), {PathOf("a.txt"), PathOf("missing.txt"), PathOf("b.txt")}));
  EXPECT_EQ(Dialogs.Shown, (QStringList{NewDialog, Adding}));
  EXPECT_EQ(Dialogs.ProgressShown.back(), "b.txt 100%");
  EXPECT_EQ(Names(BodyRows()), (QStringList{"a.txt", "b.txt"}));
}

}  // namespace
}  // namespace corvane
