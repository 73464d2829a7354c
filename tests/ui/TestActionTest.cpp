/*
 * Drives ActionTest on a real window with scripted dialogs and compares the log of what was shown,
 * in order, with the expected texts. Cases queue file answers, trigger actions by object name and
 * then read Dialogs.Shown; where an archive is opened first, the log is cleared just before the
 * test action so that only its own messages count. The first cases cover which file gets tested
 * and what is said of it as a whole, while TestOfEntries covers the verdict on single entries,
 * damaged on disk after the window has listed them.
 */
#include <chrono>

#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

using TestAction = TWindowTest;

const QString ZipDialog = QStringLiteral("dialog: Nombre del fichero ZIP");
const QString LooksRight = QStringLiteral("information: El fichero parece correcto");
const QString InvalidArchive =
    QStringLiteral("error: Error al abrir el fichero. Parece que es incorrecto o está corrupto.");
const QString LooksWrong = QStringLiteral("warning: El fichero no parece ser correcto.");

TEST_F(TestAction, WithoutANameOpensListsAndConfirms) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  // Each inner list answers one file dialog, in the order in which the dialogs come up.
  Dialogs.FileAnswers = {{PathOf("one.zip")}};
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, (QStringList{ZipDialog, LooksRight}));
  ASSERT_EQ(BodyRows().size(), 1u);
  EXPECT_EQ(BodyRows()[0][0], "a.txt");
}

TEST_F(TestAction, WithoutANameEndsWhenTheDialogIsCancelled) {
  // With no answer queued the dialog is still logged, but the action ends there, without a
  // verdict.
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
  // The two answers serve the two ActionOpen calls. None is left for the dialog that ActionTest
  // then shows, so the log ends with that dialog.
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
  // The window still holds one.zip as its current archive, so the warning can come only from
  // reading the file again, not from the list.
  WriteFile(PathOf("one.zip"), "just text");
  Dialogs.Shown.clear();
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, QStringList{LooksWrong});
  EXPECT_EQ(NameText(), PathOf("one.zip"));
}

TEST_F(TestAction, SaysThatAFileThatIsGoneDoesNotExist) {
  Dialogs.FileAnswers = {{PathOf("gone.zip")}};
  Trigger("ActionNuevoZIP");
  // The result of the removal is not checked, so the case does not depend on whether
  // ActionNuevoZIP had already created the file.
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
  // One row, though the file now holds two entries: testing does not list the archive again.
  EXPECT_EQ(BodyRows().size(), 1u);
}

// A listed archive of Count stored entries, "e0.txt" on; those of Damaged changed after listing.
class TestOfEntries : public TWindowTest {
protected:
  // The damage must come after ActionOpen, so that the window lists a sound archive and only the
  // later test meets the changed bytes.
  void ListArchive(int Count, const std::vector<int>& Damaged) {
    std::vector<TEntry> Entries;
    for (int Index = 0; Index < Count; ++Index) {
      // Method 0 stores the data as it is, so a changed byte is read back unaltered and shows up
      // as exactly the CRC mismatch that CrcMismatch predicts.
      Entries.push_back({Name(Index), Data(Index), 0});
    }
    WriteArchive(PathOf("many.zip"), Entries);
    Dialogs.FileAnswers = {{PathOf("many.zip")}};
    Trigger("ActionOpen");
    for (const int Index : Damaged) {
      DamageEntry(PathOf("many.zip"), Name(Index));
    }
    Dialogs.Shown.clear();
  }
  static QString Name(int Index) { return QStringLiteral("e%1.txt").arg(Index); }
  static QByteArray Data(int Index) { return "entry number " + QByteArray::number(Index); }
  static QString Damage(int Index) { return Name(Index) + ": " + CrcMismatch(Data(Index)); }
};

TEST_F(TestOfEntries, SoundArchiveLooksRight) {
  ListArchive(3, {});
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, QStringList{LooksRight});
  // The archive object outlives the test, but it must not be left open on the file.
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

TEST_F(TestOfEntries, NamesTheDamagedEntryWithTheEnginesReason) {
  ListArchive(3, {1});
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, QStringList{LooksWrong + "\n\nEntradas dañadas: 1\n" + Damage(1)});
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

TEST_F(TestOfEntries, NamesTheFirstFewDamagedEntriesAndCountsTheRest) {
  // Seven entries are damaged and five are named (0, 2, 3, 4, 5); 7 and 9 become the closing "y 2
  // más".
  ListArchive(10, {0, 2, 3, 4, 5, 7, 9});
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, QStringList{LooksWrong + "\n\nEntradas dañadas: 7\n" + Damage(0) + "\n" + Damage(2) +
                                       "\n" + Damage(3) + "\n" + Damage(4) + "\n" + Damage(5) + "\ny 2 más."});
}

TEST_F(TestOfEntries, RunsUnderTheProgressDialog) {
  ListArchive(3, {});
  // A delay of zero brings up the progress dialog even for three tiny entries; the cases that keep
  // the default delay expect no progress line in the log.
  Dialogs.ProgressAfter = std::chrono::milliseconds(0);
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, (QStringList{"progress: Comprobando ficheros...", LooksRight}));
  EXPECT_EQ(Dialogs.ProgressShown.back(), Name(2) + " 100%");
}

TEST_F(TestOfEntries, CancelledTestGivesNoVerdict) {
  // Entry 1 is damaged, so this also shows that a cancelled run reports no damage.
  ListArchive(3, {1});
  Dialogs.ProgressAfter = std::chrono::milliseconds(0);
  Dialogs.CancelProgress = true;
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, QStringList{"progress: Comprobando ficheros..."});
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

TEST_F(TestOfEntries, AnArchiveThatCannotBeReadLooksWrongWithTheReason) {
  // A sound archive is listed first, then replaced by a bare end record that promises one entry
  // and a directory of 0x2e = 46 bytes at offset 0. The length 22 is given because the literal
  // contains zero bytes, at which the text would otherwise end.
  ListArchive(1, {});
  // The end record is found, but its directory offset points at the end record itself.
  WriteFile(PathOf("many.zip"), QByteArray("PK\x05\x06\0\0\0\0\x01\0\x01\0\x2e\0\0\0\0\0\0\0\0\0", 22));
  Trigger("ActionTest");
  EXPECT_EQ(Dialogs.Shown, QStringList{LooksWrong + "\n\nInvalid Zip Central Header signature."});
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

}  // namespace
}  // namespace corvane
