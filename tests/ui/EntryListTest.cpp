/*
 * Opens archives through the window's Open action and reads the grid back as texts. Each test
 * writes its ZIP files, queues one file answer for each time it triggers the action, and then
 * compares rows. In GridRow and RowCount row 0 is the titles and the entries start at 1, while
 * BodyRows and the model count from the first entry.
 */
#include "tests/ui/WindowTestSupport.hpp"
#include "ui/EntryListModel.hpp"

namespace corvane {
namespace {

using EntryList = TWindowTest;

const QStringList Titles = {"Nombre",     "Tam. Comprimido", "Tam. Descomp.",
                            "Porcentaje", "Mod. Date",       "Comentario", QStringLiteral("Método")};

TEST_F(EntryList, EmptyArchiveLeavesTheTitleRowAlone) {
  WriteArchive(PathOf("empty.zip"), {});
  Dialogs.FileAnswers = {{PathOf("empty.zip")}};
  Trigger("ActionOpen");
  EXPECT_EQ(Grid().RowCount(), 1);
  EXPECT_EQ(GridRow(0), Titles);
}

TEST_F(EntryList, ShowsEachEntryUnderTheTitles) {
  WriteArchive(PathOf("one.zip"), {{"año.txt", QByteArray(1000, 'a')}, {"empty", {}}});
  Dialogs.FileAnswers = {{PathOf("one.zip")}};
  Trigger("ActionOpen");
  EXPECT_EQ(Grid().RowCount(), 3);
  EXPECT_EQ(Grid().FixedRows(), 1);
  EXPECT_EQ(GridRow(0), Titles);
  const QStringList First = GridRow(1);
  EXPECT_EQ(First[0], QStringLiteral("año.txt"));
  EXPECT_EQ(First[2], "1000 bytes");
  // The compressed size depends on the deflate library, so it is read from the sort key and the
  // texts are worked out from it. At 11 bytes, for example, they would be "11 bytes" and "1 %".
  const auto Compressed = Grid().model()->index(0, 1).data(TEntryListModel::SortKeyRole).toULongLong();
  EXPECT_EQ(First[1], QString::number(Compressed) + " bytes");
  EXPECT_EQ(First[3], QString::number(Compressed * 100 / 1000) + " %");
  EXPECT_FALSE(First[4].isEmpty());
  EXPECT_EQ(First[5], "");
  EXPECT_EQ(GridRow(2)[2], "0 bytes");
  EXPECT_EQ(GridRow(2)[3], "0 %");
}

TEST_F(EntryList, SecondListingGivesTheSameRows) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}, {"b.txt", "beta"}});
  // One answer for each of the two openings below.
  Dialogs.FileAnswers = {{PathOf("one.zip")}, {PathOf("one.zip")}};
  Trigger("ActionOpen");
  const std::vector<QStringList> First = BodyRows();
  Trigger("ActionOpen");
  EXPECT_EQ(BodyRows(), First);
}

TEST_F(EntryList, ShorterListingLeavesNoRowsOfTheLongerOne) {
  WriteArchive(PathOf("three.zip"), {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  WriteArchive(PathOf("one.zip"), {{"z", "26"}});
  Dialogs.FileAnswers = {{PathOf("three.zip")}, {PathOf("one.zip")}};
  Trigger("ActionOpen");
  Trigger("ActionOpen");
  ASSERT_EQ(BodyRows().size(), 1u);
  EXPECT_EQ(BodyRows()[0][0], "z");
  EXPECT_EQ(Grid().RowCount(), 2);  // what the longer listing showed is gone, not just hidden
  // A row past the end reads as seven empty texts, one for each column.
  EXPECT_EQ(GridRow(2), QStringList(7));
  EXPECT_EQ(GridRow(3), QStringList(7));
}

TEST_F(EntryList, NamesWithoutTheUtf8FlagShowAsCodePage437) {
  // The last argument leaves out the UTF-8 flag, so the name has to survive the way through code
  // page 437 and back.
  WriteArchive(PathOf("oem.zip"), {{"año", "x"}}, false);
  Dialogs.FileAnswers = {{PathOf("oem.zip")}};
  Trigger("ActionOpen");
  ASSERT_EQ(BodyRows().size(), 1u);
  EXPECT_EQ(BodyRows()[0][0], QStringLiteral("año"));  // ñ has a code page 437 form
}

}  // namespace
}  // namespace corvane
