/*
 * Checks what ActionOpen leaves behind for a valid, missing, invalid or damaged file and for a
 * cancelled dialog. Each test queues its file answers, triggers the action and compares the
 * dialogs, the name, the archive object and the list. A success shows the name and the entries and
 * leaves the archive closed; a failure drops the name, the object and the rows together, including
 * those of an archive listed before.
 */
#include "tests/ui/WindowTestSupport.hpp"
#include "ui/OpenDialog.hpp"

namespace corvane {
namespace {

using OpenAction = TWindowTest;

const QString ZipDialog = QStringLiteral("dialog: Nombre del fichero ZIP");
const QString InvalidArchive =
    QStringLiteral("error: Error al abrir el fichero. Parece que es incorrecto o está corrupto.");

TEST_F(OpenAction, ListsAValidArchive) {
  WriteArchive(PathOf("two.zip"), {{"a.txt", "alpha"}, {"b.txt", "beta"}});
  Dialogs.FileAnswers = {{PathOf("two.zip")}};
  Trigger("ActionOpen");
  EXPECT_EQ(Dialogs.Shown, QStringList{ZipDialog});
  EXPECT_EQ(ZipFileName(), PathOf("two.zip"));
  EXPECT_EQ(NameText(), PathOf("two.zip"));
  ASSERT_NE(xf(), nullptr);
  // The object is kept for later actions, but the file is not held open once its entries are
  // listed.
  EXPECT_EQ(xf()->Mode(), zmClosed);
  EXPECT_FALSE(HintVisible());
  ASSERT_EQ(BodyRows().size(), 2u);
  EXPECT_EQ(BodyRows()[0][0], "a.txt");
  EXPECT_EQ(BodyRows()[1][0], "b.txt");
}

TEST_F(OpenAction, CancelOnlyMakesThePathMustExist) {
  Trigger("ActionOpen");
  EXPECT_EQ(Dialogs.Shown, QStringList{ZipDialog});
  EXPECT_EQ(xf(), nullptr);
  EXPECT_EQ(NameText(), "...");
  EXPECT_TRUE(HintVisible());
  // The option outlasts the cancelled run, so later dialogs refuse a path whose folder is missing.
  EXPECT_TRUE(Form.findChild<TOpenDialog*>("OpenDialogZIP")->Options().testFlag(ofPathMustExist));
}

TEST_F(OpenAction, InvalidFileLeavesNoName) {
  WriteFile(PathOf("notes.txt"), "just text");
  Dialogs.FileAnswers = {{PathOf("notes.txt")}};
  Trigger("ActionOpen");
  EXPECT_EQ(Dialogs.Shown, (QStringList{ZipDialog, InvalidArchive}));
  EXPECT_EQ(NameText(), "...");
  EXPECT_EQ(ZipFileName(), "");
  EXPECT_EQ(xf(), nullptr);
  EXPECT_TRUE(HintVisible());
  // The titles and one blank row remain; a valid archive without entries leaves the titles alone.
  EXPECT_EQ(Grid().RowCount(), 2);
}

TEST_F(OpenAction, MissingFileIsReportedAsMissing) {
  Dialogs.FileAnswers = {{PathOf("gone.zip")}};
  Trigger("ActionOpen");
  EXPECT_EQ(Dialogs.Shown, (QStringList{ZipDialog, "error: El fichero «" + PathOf("gone.zip") + "» no existe."}));
  EXPECT_EQ(NameText(), "...");
}

// Neither the failed name over the listed archive's entries, nor its entries under no name.
struct TFailedOpen {
  const char* Name;
  // The contents may hold zero bytes, so such a value is built with an explicit length; without
  // one it would end at the first zero.
  QByteArray Contents;
};

class FailedOpen : public TWindowTest, public ::testing::WithParamInterface<TFailedOpen> {};

TEST_P(FailedOpen, ClearsTheNameAndTheListTogether) {
  // This archive is opened first, so that there is a name, an object and a row for the failed
  // opening to clear.
  WriteArchive(PathOf("listed.zip"), {{"a.txt", "alpha"}});
  WriteFile(PathOf("bad.zip"), GetParam().Contents);
  Dialogs.FileAnswers = {{PathOf("listed.zip")}, {PathOf("bad.zip")}};
  Trigger("ActionOpen");
  // Only the dialogs of the second opening are counted below.
  Dialogs.Shown.clear();
  Trigger("ActionOpen");
  EXPECT_EQ(Dialogs.Shown.size(), 2);  // the dialog and one message
  EXPECT_EQ(NameText(), "...");
  EXPECT_EQ(GridRow(0)[0], "Nombre");
  EXPECT_EQ(BodyRows(), std::vector<QStringList>{QStringList(7)});
  EXPECT_EQ(xf(), nullptr);
  EXPECT_TRUE(HintVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailedOpen,
    ::testing::Values(TFailedOpen{"NoArchive", "just text"},
                      // The end record is found, but its directory offset points at itself.
                      TFailedOpen{"UnreadableDirectory",
                                  QByteArray("PK\x05\x06\0\0\0\0\x01\0\x01\0\x2e\0\0\0\0\0\0\0\0\0", 22)}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(OpenAction, KeepsTheArchiveObjectForTheNextArchive) {
  WriteArchive(PathOf("first.zip"), {{"a.txt", "alpha"}});
  WriteArchive(PathOf("second.zip"), {{"b.txt", "beta"}});
  Dialogs.FileAnswers = {{PathOf("first.zip")}, {PathOf("second.zip")}};
  Trigger("ActionOpen");
  // The pointer is kept only to compare addresses: opening another archive reuses the object,
  // while ActionNuevoZIP starts a fresh one.
  const TZipFile* First = xf();
  Trigger("ActionOpen");
  EXPECT_EQ(xf(), First);
  ASSERT_EQ(BodyRows().size(), 1u);
  EXPECT_EQ(BodyRows()[0][0], "b.txt");
}

TEST_F(OpenAction, ReportsAnArchiveWhoseDirectoryCannotBeRead) {
  // The end record is found, but its directory offset points at the end record itself.
  const QByteArray Damaged("PK\x05\x06\0\0\0\0\x01\0\x01\0\x2e\0\0\0\0\0\0\0\0\0", 22);
  WriteFile(PathOf("damaged.zip"), Damaged);
  Dialogs.FileAnswers = {{PathOf("damaged.zip")}};
  Trigger("ActionOpen");
  // The file passes the first check because its end record is found, so the failure surfaces as an
  // exception while the directory is read. That is why it arrives as a report with the engine's
  // own text and an added stop, not as the fixed message for invalid files.
  EXPECT_EQ(Dialogs.Shown, (QStringList{ZipDialog, "report: Invalid Zip Central Header signature."}));
  EXPECT_EQ(xf(), nullptr);
  EXPECT_EQ(NameText(), "...");
  EXPECT_EQ(Grid().RowCount(), 2);
  EXPECT_EQ(GridRow(0)[0], "Nombre");
  // The titles survive the failure, and the row below them holds no half-read entry.
  EXPECT_EQ(GridRow(1), QStringList(7));
}

}  // namespace
}  // namespace corvane
