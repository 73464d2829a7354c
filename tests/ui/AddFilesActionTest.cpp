/*
 * Triggers the window's ActionAddFiles and compares three records of the outcome: the dialogs and
 * reports logged in Dialogs.Shown, the archive read back from disk, and the grid's rows. Replies
 * are queued in Dialogs.FileAnswers before the trigger and taken in the order the dialogs open;
 * with none left, a dialog counts as cancelled. The action needs an archive first, either the
 * window's current one or one made through the save dialog, and then asks for the files. xf() is
 * null while the window has no archive.
 */
#include "tests/ui/WindowTestSupport.hpp"

#include <QFile>

namespace corvane {
namespace {

using AddFilesAction = TWindowTest;

const QString NewDialog = QStringLiteral("save: Nombre del fichero ZIP");
const QString FilesDialog = QStringLiteral("dialog: Añadir ficheros");

TEST_F(AddFilesAction, WithoutAnArchiveCreatesOneFirst) {
  WriteFile(PathOf("a.txt"), "alpha");
  WriteFile(PathOf("b.txt"), "beta beta beta");
  // The first reply goes to the save dialog and the second to the file dialog. "new" has no
  // extension, and the archive is expected as new.zip.
  Dialogs.FileAnswers = {{PathOf("new")}, {PathOf("a.txt"), PathOf("b.txt")}};
  Trigger("ActionAddFiles");
  EXPECT_EQ(Dialogs.Shown, (QStringList{NewDialog, FilesDialog}));
  EXPECT_EQ(ArchiveNames(PathOf("new.zip")), (QStringList{"a.txt", "b.txt"}));
  // The archive object outlives the action but must not keep the file open.
  EXPECT_EQ(xf()->Mode(), zmClosed);
  EXPECT_FALSE(HintVisible());
  ASSERT_EQ(BodyRows().size(), 2u);
  // Column 1 is compared with itself, so the name and the size are what this line checks: "alpha"
  // has 5 bytes.
  EXPECT_EQ(BodyRows()[0].mid(0, 3), (QStringList{"a.txt", BodyRows()[0][1], "5 bytes"}));
  EXPECT_EQ(BodyRows()[1][0], "b.txt");
  EXPECT_EQ(BodyRows()[1][2], "14 bytes");
}

TEST_F(AddFilesAction, EndsQuietlyWhenTheNewArchiveIsCancelled) {
  Trigger("ActionAddFiles");
  EXPECT_EQ(Dialogs.Shown, QStringList{NewDialog});
  EXPECT_EQ(xf(), nullptr);
  EXPECT_TRUE(HintVisible());
  // An untouched first row is seven empty cells.
  EXPECT_EQ(GridRow(0), QStringList(7));
}

TEST_F(AddFilesAction, EndsWhenTheNewArchiveCannotBeCreated) {
  const QString Missing = PathOf("missing/new.zip");
  // The second reply must stay unused: the action ends after the report, so the file dialog is
  // absent from the log below.
  Dialogs.FileAnswers = {{Missing}, {PathOf("a.txt")}};
  Trigger("ActionAddFiles");
  EXPECT_EQ(Dialogs.Shown, (QStringList{NewDialog, "report: Cannot create file \"" + Missing +
                                                       "\". No such file or directory."}));
  EXPECT_EQ(xf(), nullptr);
  EXPECT_TRUE(HintVisible());
}

TEST_F(AddFilesAction, CancelledFileDialogStillListsTheArchive) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  // The one reply is used up by ActionOpen, which leaves the file dialog of the add cancelled.
  Dialogs.FileAnswers = {{PathOf("one.zip")}};
  Trigger("ActionOpen");
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}, {"b.txt", "beta"}});  // changed meanwhile
  Trigger("ActionAddFiles");
  EXPECT_EQ(Dialogs.Shown, (QStringList{"dialog: Nombre del fichero ZIP", FilesDialog}));
  // Two rows can come only from reading the file again, since the window listed one entry when it
  // opened the archive.
  ASSERT_EQ(BodyRows().size(), 2u);
  EXPECT_EQ(BodyRows()[1][0], "b.txt");
}

TEST_F(AddFilesAction, AppendsToTheCurrentArchive) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  WriteFile(PathOf("c.txt"), "gamma");
  Dialogs.FileAnswers = {{PathOf("one.zip")}, {PathOf("c.txt")}};
  Trigger("ActionOpen");
  Trigger("ActionAddFiles");
  EXPECT_EQ(ArchiveNames(PathOf("one.zip")), (QStringList{"a.txt", "c.txt"}));
  ASSERT_EQ(BodyRows().size(), 2u);
}

// As every front end adds this system's files: made on Unix, UTF-8 with bit 11, the file's mode.
TEST_F(AddFilesAction, MakesEntriesAsUnixToolsDo) {
  WriteFile(PathOf("caf\u00e9.sh"), "#!/bin/sh\n");
  // Owner read, write and execute make mode 0700, which the external attributes must show below.
  QFile(PathOf("caf\u00e9.sh"))
      .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  Dialogs.FileAnswers = {{PathOf("new")}, {PathOf("caf\u00e9.sh")}};
  Trigger("ActionAddFiles");
  TZipFile Zip;
  Zip.Open(PathOf("new.zip").toStdU16String(), zmRead);
  const TZipHeader Entry = Zip.GetFileInfo(0);
  EXPECT_EQ(Zip.GetFileName(0), u"café.sh");
  // The high byte names the system that made the entry, and 3 stands for Unix.
  EXPECT_EQ(Entry.MadeByVersion >> 8, 3);
  EXPECT_EQ(Entry.Flag & 0x0800, 0x0800);
  // The upper 16 bits hold the Unix mode: 0100000 for a regular file plus 0700 gives 0100700.
  EXPECT_EQ(Entry.ExternalAttributes >> 16, 0100700u);
  Zip.Close();
}

// As Info-ZIP does: an empty file and one that deflate would make larger are stored.
TEST_F(AddFilesAction, StoresWhatDeflateDoesNotShrink) {
  WriteFile(PathOf("empty.txt"), "");
  // Deflate needs at least 34 bits for these three letters (3 header bits, 3 times 8, and 7 to end
  // the block), so 5 bytes against 3 stored.
  WriteFile(PathOf("tiny.txt"), "bee");
  WriteFile(PathOf("text.txt"), QByteArray(2000, 'a'));
  Dialogs.FileAnswers = {{PathOf("new")}, {PathOf("empty.txt"), PathOf("tiny.txt"), PathOf("text.txt")}};
  Trigger("ActionAddFiles");
  TZipFile Zip;
  Zip.Open(PathOf("new.zip").toStdU16String(), zmRead);
  // Entries follow the order of the chosen files, so index 0 is empty.txt, 1 is tiny.txt and 2 is
  // text.txt. Method 0 is stored and 8 is deflate.
  EXPECT_EQ(Zip.GetFileInfo(0).CompressionMethod, 0);
  EXPECT_EQ(Zip.GetFileInfo(1).CompressionMethod, 0);
  EXPECT_EQ(Zip.GetFileInfo(1).CompressedSize, 3u);
  EXPECT_EQ(Zip.GetFileInfo(2).CompressionMethod, 8);
  Zip.Close();
  ASSERT_EQ(BodyRows().size(), 3u);
  EXPECT_EQ(BodyRows()[1].back(), "Sin comprimir");
  EXPECT_EQ(BodyRows()[2].back(), "Deflate");
}

TEST_F(AddFilesAction, AddsASecondEntryOfTheSameNameWhenTheUserKeepsBoth) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}});
  // A second folder is needed to have another file called a.txt; the folder does not become part
  // of the entry's name, so the two meet.
  QTemporaryDir Other;
  WriteFile(Other.filePath("a.txt"), "another alpha");
  Dialogs.FileAnswers = {{PathOf("one.zip")}, {Other.filePath("a.txt")}};
  Dialogs.ExistingAnswers = {{ecKeepBoth}};
  Trigger("ActionOpen");
  Trigger("ActionAddFiles");
  EXPECT_EQ(Dialogs.Shown.back(),
            "existing: El fichero «a.txt» ya está en el archivo comprimido.\n¿Desea reemplazarlo, mantener "
            "ambos u omitir el fichero? [Reemplazar|Mantener ambos|Omitir|Cancelar]");
  ASSERT_EQ(BodyRows().size(), 2u);
  EXPECT_EQ(BodyRows()[0][0], "a.txt");
  EXPECT_EQ(BodyRows()[1][0], "a.txt");
}

TEST_F(AddFilesAction, StopsAtTheFirstUnreadableFileAndLeavesTheArchiveAsItWas) {
  WriteFile(PathOf("a.txt"), "alpha");
  WriteFile(PathOf("c.txt"), "gamma");
  const QString Missing = PathOf("b.txt");
  Dialogs.FileAnswers = {{PathOf("new.zip")}, {PathOf("a.txt"), Missing, PathOf("c.txt")}};
  Trigger("ActionAddFiles");
  EXPECT_EQ(Dialogs.Shown,
            (QStringList{NewDialog, FilesDialog,
                         "report: Cannot open file \"" + Missing + "\". No such file or directory."}));
  // a.txt was readable and came before the missing file, yet it must not remain: the add takes
  // effect as a whole or not at all. The file is still a valid archive with no entries.
  EXPECT_EQ(ArchiveNames(PathOf("new.zip")), QStringList{});
  EXPECT_EQ(xf()->Mode(), zmClosed);
  EXPECT_EQ(BodyRows().size(), 0u);  // listed empty by the new action, and not again
}

TEST_F(AddFilesAction, ReportsACurrentArchiveThatCannotBeOpened) {
  Dialogs.FileAnswers = {{PathOf("new.zip")}, {PathOf("a.txt")}};
  WriteFile(PathOf("a.txt"), "alpha");
  // Takes the first reply and makes new.zip the current archive, so the add below goes straight to
  // the file dialog.
  Trigger("ActionNuevoZIP");
  WriteFile(PathOf("new.zip"), "no longer an archive");  // replaced behind the window's back
  Trigger("ActionAddFiles");
  EXPECT_EQ(Dialogs.Shown, (QStringList{NewDialog, FilesDialog,
                                        "report: Not a zip archive: no end of central directory record found."}));
  // The failed open must not overwrite a file that is no longer an archive.
  EXPECT_EQ(ReadFile(PathOf("new.zip")), "no longer an archive");
  EXPECT_EQ(xf()->Mode(), zmClosed);
}

}  // namespace
}  // namespace corvane
