/*
 * Drops files and folders on the window and checks which widget takes them, which dialogs follow
 * and what the archive then holds. In the first state the hint panel is the target, and a drop
 * starts a new archive through the save dialog. Once xf() is set, Panel1 takes drops and adds them
 * to that archive; losing the archive leads back to the first state. DropOn tells whether the drop
 * was taken, not whether anything was added, so it gives true even when the dialog after it is
 * cancelled.
 */
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "platform/Stream.hpp"
#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

using DropTarget = TWindowTest;

const QString NewDialog = QStringLiteral("save: Nombre del fichero ZIP");

// Takes the first column of each row, the entry's name, and keeps the row order. A row must have
// at least one cell.
QStringList Names(const std::vector<QStringList>& Rows) {
  QStringList Result;
  for (const QStringList& Row : Rows) {
    Result << Row[0];
  }
  return Result;
}

TEST_F(DropTarget, ThreeFilesInTheFirstStateMakeANewArchive) {
  WriteFile(PathOf("a.txt"), "alpha");
  WriteFile(PathOf("b.txt"), "beta beta");
  WriteFile(PathOf("c.txt"), "gamma gamma gamma");
  Dialogs.FileAnswers = {{PathOf("dropped")}};
  EXPECT_TRUE(DropOn(Hint(), {PathOf("a.txt"), PathOf("b.txt"), PathOf("c.txt")}));
  // Three files in one drop lead to one dialog, not one for each file.
  EXPECT_EQ(Dialogs.Shown, QStringList{NewDialog});
  EXPECT_EQ(ZipFileName(), PathOf("dropped.zip"));
  EXPECT_EQ(ArchiveNames(PathOf("dropped.zip")), (QStringList{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(Names(BodyRows()), (QStringList{"a.txt", "b.txt", "c.txt"}));
  // "gamma gamma gamma" is three times 5 letters and 2 spaces, 17 bytes.
  EXPECT_EQ(BodyRows()[2][2], "17 bytes");
  EXPECT_EQ(xf()->Mode(), zmClosed);
  EXPECT_FALSE(HintVisible());
}

TEST_F(DropTarget, CancelledDialogChangesNothingAndTheNextDropStillWorks) {
  WriteFile(PathOf("a.txt"), "alpha");
  // No reply is queued, so the save dialog is cancelled, yet the drop itself counts as taken.
  EXPECT_TRUE(DropOn(Hint(), {PathOf("a.txt")}));
  EXPECT_EQ(Dialogs.Shown, QStringList{NewDialog});
  EXPECT_EQ(xf(), nullptr);
  EXPECT_EQ(ZipFileName(), "");
  EXPECT_TRUE(HintVisible());
  EXPECT_EQ(GridRow(0), QStringList(7));
  // The dropped file is alone in the folder: cancelling left no archive behind.
  EXPECT_EQ(QDir(Temp.path()).entryList(QDir::Files), QStringList{"a.txt"});

  Dialogs.FileAnswers = {{PathOf("second.zip")}};
  EXPECT_TRUE(DropOn(Hint(), {PathOf("a.txt")}));
  EXPECT_EQ(ArchiveNames(PathOf("second.zip")), QStringList{"a.txt"});
  EXPECT_FALSE(HintVisible());
}

TEST_F(DropTarget, SkipsLockedFilesWithoutAWordAndTakesFoldersWhole) {
  WriteFile(PathOf("a.txt"), "alpha");
  ASSERT_TRUE(QDir(Temp.path()).mkdir("folder"));
  WriteFile(PathOf("locked.txt"), "held by someone else");
  WriteFile(PathOf("b.txt"), "beta");
  // Holds locked.txt open until the test ends, so it must be made before the drop and stay in
  // scope during it.
  const TFileStream Holder(PathOf("locked.txt").toStdU16String(), fmOpenRead);
  Dialogs.FileAnswers = {{PathOf("mixed.zip")}};
  EXPECT_TRUE(DropOn(Hint(), {PathOf("a.txt"), PathOf("folder"), PathOf("locked.txt"), PathOf("b.txt")}));
  // The save dialog is the whole log, so the locked file caused no report.
  EXPECT_EQ(Dialogs.Shown, QStringList{NewDialog});
  EXPECT_EQ(ArchiveNames(PathOf("mixed.zip")), (QStringList{"a.txt", "folder/", "b.txt"}));
  // The flat list is needed to compare the rows with the archive's entries one to one.
  ShowFlatList();
  EXPECT_EQ(Names(BodyRows()), (QStringList{"a.txt", "folder/", "b.txt"}));
}

TEST_F(DropTarget, TakesAPathLongerThanTheShellsLimitWhole) {
  QString Folder = Temp.path();
  // Three levels of 101 characters each give 303, and the file name with its slash adds 20, so the
  // path passes 260 whatever the temporary folder's length. Each name by itself stays at 100
  // characters or fewer.
  for (int Level = 0; Level < 3; ++Level) {
    Folder += QStringLiteral("/") + QString(100, QChar(u'd'));
  }
  ASSERT_TRUE(QDir().mkpath(Folder));
  const QString Long = Folder + QStringLiteral("/long-named-file.txt");
  ASSERT_GT(Long.size(), 260);
  WriteFile(Long, "deep");
  Dialogs.FileAnswers = {{PathOf("deep.zip")}};
  EXPECT_TRUE(DropOn(Hint(), {Long}));
  EXPECT_EQ(ArchiveNames(PathOf("deep.zip")), QStringList{"long-named-file.txt"});
}

// The new action leaves no archive behind when it cannot create the file, so the next drop
// starts a new archive again.
TEST_F(DropTarget, ReportsAnArchiveThatCannotBeCreatedAndStartsAgain) {
  WriteFile(PathOf("a.txt"), "alpha");
  const QString Missing = PathOf("missing/new.zip");
  // One reply for each drop: the first names a folder that does not exist, the second works and
  // gets its .zip.
  Dialogs.FileAnswers = {{Missing}, {PathOf("second")}};
  EXPECT_TRUE(DropOn(Hint(), {PathOf("a.txt")}));
  EXPECT_EQ(xf(), nullptr);
  // The second drop goes to the hint panel, so the test cannot go on if the panel is gone.
  ASSERT_TRUE(HintVisible());
  EXPECT_TRUE(DropOn(Hint(), {PathOf("a.txt")}));
  EXPECT_EQ(Dialogs.Shown,
            (QStringList{NewDialog, "report: Cannot create file \"" + Missing + "\". No such file or directory.",
                         NewDialog}));
  EXPECT_EQ(ArchiveNames(PathOf("second.zip")), QStringList{"a.txt"});
}

TEST_F(DropTarget, RefusesDropsThatAreNotLocalFilesToCopy) {
  WriteFile(PathOf("a.txt"), "alpha");
  // A source that offers to move but not to copy is refused, and so is a drop with no files;
  // neither gets as far as a dialog.
  EXPECT_FALSE(DropOn(Hint(), {PathOf("a.txt")}, Qt::MoveAction));
  EXPECT_FALSE(DropOn(Hint(), {}));
  EXPECT_EQ(Dialogs.Shown, QStringList());
}

TEST_F(DropTarget, OnlyTheHintPanelTakesDropsInTheFirstState) {
  // geometry() is in the parent's coordinates, so the point is mapped to the form from the parent
  // and not from the hint panel itself.
  const QPoint Middle = Hint().geometry().center();
  EXPECT_EQ(DropTargetAt(Form, Hint().parentWidget()->mapTo(&Form, Middle)), &Hint());
  EXPECT_EQ(DropTargetAt(Form, Grid().mapTo(&Form, QPoint(5, 5))), nullptr);
}

// Once the window has an archive, files dropped anywhere on it are added to that archive.
class DropOnArchive : public TWindowTest, public ::testing::WithParamInterface<const char*> {
protected:
  QWidget& Panel1() const { return *Form.findChild<QWidget*>(QStringLiteral("Panel1")); }
  // The frame shown over the list while files hover; it is looked up by object name, which must
  // therefore stay the same in the form.
  QWidget& Highlight() const { return *Form.findChild<QWidget*>(QStringLiteral("DropHighlight")); }
};

TEST_P(DropOnArchive, TheWholeWindowTakesDropsOnceItHasAnArchive) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  Dialogs.FileAnswers = {{PathOf("one.zip")}};
  Dialogs.Answers = {anYes};  // the new action's question about replacing one.zip
  Trigger(GetParam());
  ASSERT_NE(xf(), nullptr);
  EXPECT_FALSE(HintVisible());
  // The hidden panel still has its geometry, so this is the spot where it took drops in the first
  // state. Now Panel1 must answer there.
  const QPoint Middle = Hint().parentWidget()->mapTo(&Form, Hint().geometry().center());
  EXPECT_EQ(DropTargetAt(Form, Middle), &Panel1());
  EXPECT_EQ(DropTargetAt(Form, Grid().mapTo(&Form, QPoint(5, 5))), &Panel1());
}

// Creating and opening are two ways to get an archive, and both must switch the drop target.
INSTANTIATE_TEST_SUITE_P(Actions, DropOnArchive, ::testing::Values("ActionNuevoZIP", "ActionOpen"));

// Tests made with TEST_F run once and have no parameter, so they must not call GetParam().
TEST_F(DropOnArchive, AddsTheDroppedFilesToTheOpenArchive) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  WriteFile(PathOf("b.txt"), "beta");
  WriteFile(PathOf("c.txt"), "gamma");
  ASSERT_TRUE(QDir(Temp.path()).mkdir("folder"));
  Dialogs.FileAnswers = {{PathOf("one.zip")}};
  Trigger("ActionOpen");
  ShowFlatList();
  EXPECT_TRUE(DropOn(Panel1(), {PathOf("b.txt"), PathOf("folder"), PathOf("c.txt")}));
  // The log holds the earlier open dialog and nothing more: the drop asked no question.
  EXPECT_EQ(Dialogs.Shown, QStringList{"dialog: Nombre del fichero ZIP"});
  EXPECT_EQ(ArchiveNames(PathOf("one.zip")), (QStringList{"a.txt", "b.txt", "folder/", "c.txt"}));
  EXPECT_EQ(Names(BodyRows()), (QStringList{"a.txt", "b.txt", "folder/", "c.txt"}));
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

// A drop handled while an add runs would open the archive the add is writing.
TEST_F(DropOnArchive, RefusesADropWhileAnAddRuns) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  // 64 MiB, large enough to keep the add busy while the timer below fires.
  QByteArray Big(64 << 20, 'x');
  // Changes every seventh byte (217 at 7, 178 at 14), so the data is not one long run that deflate
  // would get through quickly.
  for (qsizetype At = 0; At < Big.size(); At += 7) Big[At] = static_cast<char>(At * 31);
  WriteFile(PathOf("big.bin"), Big);
  WriteFile(PathOf("c.txt"), "gamma");
  Dialogs.FileAnswers = {{PathOf("one.zip")}, {PathOf("big.bin")}};
  Trigger("ActionOpen");
  // Timers fire during the action only while it waits for its work.
  bool InAction = false;
  bool Adding = false;
  // Starts as true, so a timer that did not fire would fail the test instead of passing it.
  bool Taken = true;
  // Runs when events are next handled, which is meant to be inside the add. It captures locals by
  // reference, so it has to fire before the test returns.
  QTimer::singleShot(0, [&] {
    Adding = InAction;
    Taken = DropOn(Panel1(), {PathOf("c.txt")});
  });
  InAction = true;
  Trigger("ActionAddFiles");
  InAction = false;
  // Without this the refusal could come from a drop made outside the add and would prove nothing.
  ASSERT_TRUE(Adding);
  EXPECT_FALSE(Taken);
  EXPECT_EQ(ArchiveNames(PathOf("one.zip")), (QStringList{"a.txt", "big.bin"}));
  EXPECT_EQ(Names(BodyRows()), (QStringList{"a.txt", "big.bin"}));
  // The same drop is taken once the add is over, so the refusal does not outlast it.
  EXPECT_TRUE(DropOn(Panel1(), {PathOf("c.txt")}));
  EXPECT_EQ(ArchiveNames(PathOf("one.zip")), (QStringList{"a.txt", "big.bin", "c.txt"}));
}

TEST_F(DropOnArchive, HighlightsTheListWhileFilesHoverAndNotForWhatItRefuses) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  Dialogs.FileAnswers = {{PathOf("one.zip")}};
  Trigger("ActionOpen");
  QMimeData Data;
  // The events below point to Data, so it must outlive them. No drop follows, so which file it
  // names does not matter.
  Data.setUrls({QUrl::fromLocalFile(PathOf("one.zip"))});
  const QPoint At = Grid().geometry().center();
  // Offers a move alone, which the window refuses, so the highlight must stay hidden.
  QDragEnterEvent Refused(At, Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&Panel1(), &Refused);
  // isHidden() looks at the widget's own state, so the result does not depend on whether its
  // parents are shown.
  EXPECT_TRUE(Highlight().isHidden());
  QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&Panel1(), &Enter);
  EXPECT_FALSE(Highlight().isHidden());
  // The highlight covers the list exactly.
  EXPECT_EQ(Highlight().geometry(), Grid().geometry());
  QDragLeaveEvent Leave;
  QCoreApplication::sendEvent(&Panel1(), &Leave);
  EXPECT_TRUE(Highlight().isHidden());
}

TEST_F(DropOnArchive, AWindowThatForgetsItsArchiveTakesDropsOnTheHintPanelAlone) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  WriteFile(PathOf("text.txt"), "no archive");
  Dialogs.FileAnswers = {{PathOf("one.zip")}, {PathOf("text.txt")}};
  Trigger("ActionOpen");
  // The second open gets text.txt, which is not an archive, and the window then gives up the one
  // it had.
  Trigger("ActionOpen");
  ASSERT_EQ(xf(), nullptr);
  EXPECT_EQ(DropTargetAt(Form, Grid().mapTo(&Form, QPoint(5, 5))), nullptr);
}

// Draws the panel into an image; a panel that paints nothing dark would fail.
TEST_F(DropTarget, HintPanelStillPaintsAsAPanel) { EXPECT_TRUE(HasDarkPixels(Hint().grab().toImage())); }

TEST_F(DropTarget, ShowingTheWindowAgainKeepsOneDropTarget) {
  // Showing the window a second time must not set up drop handling twice.
  Form.hide();
  Form.show();
  EXPECT_TRUE(HasDarkPixels(Hint().grab().toImage()));
  WriteFile(PathOf("a.txt"), "alpha");
  Dialogs.FileAnswers = {{PathOf("again.zip")}};
  EXPECT_TRUE(DropOn(Hint(), {PathOf("a.txt")}));
  // A drop handled twice would bring up a second dialog or report here.
  EXPECT_EQ(Dialogs.Shown, QStringList{NewDialog});
  EXPECT_EQ(ArchiveNames(PathOf("again.zip")), QStringList{"a.txt"});
}

}  // namespace
}  // namespace corvane
