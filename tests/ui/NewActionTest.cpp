#include <QFileInfo>

#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

using NewAction = TWindowTest;

const QString ZipDialog = QStringLiteral("dialog: Nombre del fichero ZIP");

TEST_F(NewAction, CreatesAnEmptyArchiveUnderTheZipName) {
  Dialogs.FileAnswers = {{PathOf("report.txt")}};
  Trigger("ActionNuevoZIP");
  EXPECT_EQ(Dialogs.Shown, QStringList{ZipDialog});
  EXPECT_EQ(ZipFileName(), PathOf("report.zip"));
  EXPECT_EQ(NameText(), PathOf("report.zip"));
  EXPECT_EQ(QFileInfo(PathOf("report.zip")).size(), 22);
  ASSERT_NE(xf(), nullptr);
  EXPECT_EQ(xf()->Mode(), zmClosed);
  EXPECT_FALSE(HintVisible());
  EXPECT_FALSE(QFileInfo::exists(PathOf("report.txt")));
}

TEST_F(NewAction, CancelChangesNothing) {
  Trigger("ActionNuevoZIP");
  EXPECT_EQ(Dialogs.Shown, QStringList{ZipDialog});
  EXPECT_EQ(xf(), nullptr);
  EXPECT_EQ(ZipFileName(), "");
  EXPECT_EQ(NameText(), "...");
  EXPECT_TRUE(HintVisible());
}

TEST_F(NewAction, EmptiesAnExistingArchiveWithoutAsking) {
  WriteArchive(PathOf("old.zip"), {{"a.txt", "alpha"}, {"b.txt", "beta"}});
  Dialogs.FileAnswers = {{PathOf("old.zip")}};
  Trigger("ActionNuevoZIP");
  EXPECT_EQ(Dialogs.Shown, QStringList{ZipDialog});
  EXPECT_EQ(QFileInfo(PathOf("old.zip")).size(), 22);
  EXPECT_EQ(ArchiveNames(PathOf("old.zip")), QStringList());
}

TEST_F(NewAction, KeepsThePreviousListingUntilTheNextOne) {
  WriteArchive(PathOf("listed.zip"), {{"a.txt", "alpha"}});
  Dialogs.FileAnswers = {{PathOf("listed.zip")}, {PathOf("fresh")}};
  Trigger("ActionOpen");
  Trigger("ActionNuevoZIP");
  EXPECT_EQ(NameText(), PathOf("fresh.zip"));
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
  EXPECT_TRUE(xf()->UTF8Support());
}

TEST_F(NewAction, ReportsAFileThatCannotBeCreated) {
  const QString Missing = PathOf("missing/new.zip");
  Dialogs.FileAnswers = {{Missing}};
  Trigger("ActionNuevoZIP");
  EXPECT_EQ(Dialogs.Shown,
            (QStringList{ZipDialog, "report: Cannot create file \"" + Missing +
                                        "\". No such file or directory."}));
  EXPECT_EQ(NameText(), Missing);
  ASSERT_NE(xf(), nullptr);
  EXPECT_EQ(xf()->Mode(), zmClosed);
  EXPECT_TRUE(HintVisible());
}

TEST_F(NewAction, RefusesAMissingFolderOnceOpenHasRun) {
  Trigger("ActionOpen");  // cancelled, but the folder must exist from now on
  const QString Missing = PathOf("missing/new.zip");
  Dialogs.FileAnswers = {{Missing}, {PathOf("new.zip")}};
  Trigger("ActionNuevoZIP");
  EXPECT_EQ(Dialogs.Shown, (QStringList{ZipDialog, ZipDialog, "refused: " + Missing}));
  EXPECT_EQ(ZipFileName(), PathOf("new.zip"));
}

}  // namespace
}  // namespace corvane
