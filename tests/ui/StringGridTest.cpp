/*
 * Tests the string grid on its own, through its cell interface and through the Qt model behind it.
 * The two count differently: Cell and SetCell take column then row and include the fixed title
 * row, while the model takes row then column and holds the body only. With one fixed row, grid row
 * 1 is therefore model row 0. SelectedRows answers in grid rows, whatever order the body is sorted
 * in.
 */
#include "ui/StringGrid.hpp"

#include <tuple>

#include <QHeaderView>
#include <gtest/gtest.h>

#include "tests/ui/QtPrinters.hpp"

namespace corvane {
namespace {

class StringGridTest : public ::testing::Test {
protected:
  StringGridTest() {
    // The row count has to come before the fixed rows, which must stay fewer than the rows.
    Grid.SetColCount(3);
    Grid.SetRowCount(2);
    Grid.SetFixedRows(1);
  }

  // Takes model positions: row 0 is the first body row, not the titles.
  QString Shown(int Row, int Col) const { return Grid.model()->index(Row, Col).data(Qt::DisplayRole).toString(); }
  QString Title(int Col) const {
    return Grid.model()->headerData(Col, Qt::Horizontal, Qt::DisplayRole).toString();
  }

  TStringGrid Grid;
};

TEST_F(StringGridTest, ShowsTheFixedRowAsTitlesAndTheRestAsBody) {
  Grid.SetCell(0, 0, "Nombre");
  Grid.SetCell(1, 1, "body");
  EXPECT_FALSE(Grid.horizontalHeader()->isHidden());
  EXPECT_EQ(Title(0), "Nombre");
  EXPECT_EQ(Grid.model()->rowCount(), 1);
  EXPECT_EQ(Shown(0, 1), "body");
}

// The cell in grid row 3 lies outside a grid of two rows, yet its text is kept. With four rows the
// body has three, and the text appears in model row 2.
TEST_F(StringGridTest, KeepsCellsBeyondTheRowCountUntilTheRowsCoverThem) {
  Grid.SetCell(2, 3, "later");
  EXPECT_EQ(Grid.model()->rowCount(), 1);
  EXPECT_EQ(Grid.Cell(2, 3), "later");
  Grid.SetRowCount(4);
  EXPECT_EQ(Grid.model()->rowCount(), 3);
  EXPECT_EQ(Shown(2, 2), "later");
}

TEST_F(StringGridTest, ClearRowEmptiesOnlyThatRow) {
  Grid.SetCell(0, 1, "one");
  Grid.SetCell(1, 1, "two");
  Grid.SetCell(0, 0, "title");
  Grid.ClearRow(1);
  EXPECT_EQ(Grid.Cell(0, 1), "");
  EXPECT_EQ(Grid.Cell(1, 1), "");
  EXPECT_EQ(Grid.Cell(0, 0), "title");
}

// With a single row left, one fixed row would break the rule that they are fewer than the rows.
// The fixed count drops to 0, the header hides, and the title text shows as model row 0.
TEST_F(StringGridTest, FewerRowsThanFixedRowsMakeTheTitleRowABodyRow) {
  Grid.SetCell(0, 0, "Nombre");
  Grid.SetRowCount(1);
  EXPECT_EQ(Grid.FixedRows(), 0);
  EXPECT_TRUE(Grid.horizontalHeader()->isHidden());
  EXPECT_EQ(Shown(0, 0), "Nombre");
}

TEST_F(StringGridTest, RefusesAsManyFixedRowsAsRows) {
  Grid.SetRowCount(1);
  // The message is checked as well as the type, so the error is caught by hand; FAIL covers the
  // case that nothing is thrown.
  try {
    Grid.SetFixedRows(1);
    FAIL() << "no error";
  } catch (const EInvalidGridOperation& Error) {
    EXPECT_EQ(Error.Message(), "Fixed row count must be less than row count");
  }
  EXPECT_EQ(Grid.FixedRows(), 0);
}

TEST_F(StringGridTest, KeepsColumnWidthsWhenRowsChange) {
  Grid.SetColWidth(0, 205);
  Grid.SetCell(0, 0, "title");
  // Shrinking to one row also gives up the fixed row, so the header is hidden and brought back
  // before the width is checked.
  Grid.SetRowCount(1);
  Grid.SetRowCount(5);
  Grid.SetFixedRows(1);
  EXPECT_EQ(Grid.columnWidth(0), 205);
}

TEST_F(StringGridTest, CellsCannotBeEdited) {
  const Qt::ItemFlags Flags = Grid.model()->index(0, 0).flags();
  EXPECT_FALSE(Flags.testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(Flags.testFlag(Qt::ItemIsSelectable));
  EXPECT_EQ(Grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Dragged out as their owner makes them, never moved within the grid.
TEST_F(StringGridTest, RowsCanBeDraggedOutOnly) {
  EXPECT_TRUE(Grid.model()->index(0, 0).flags().testFlag(Qt::ItemIsDragEnabled));
  EXPECT_EQ(Grid.dragDropMode(), QAbstractItemView::DragOnly);
  // The viewport is the widget that would receive drops, so it is asked rather than the grid.
  EXPECT_FALSE(Grid.viewport()->acceptDrops());
}

TEST_F(StringGridTest, SelectsWholeRowsSeveralAtATime) {
  Grid.SetRowCount(5);
  EXPECT_EQ(Grid.selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(Grid.selectionMode(), QAbstractItemView::ExtendedSelection);
  // The first body row is selected without any call having asked for it.
  EXPECT_TRUE(Grid.selectionModel()->isRowSelected(0, {}));
  EXPECT_EQ(Grid.SelectedRows(), std::vector<int>{1});
  Grid.selectRow(3);
  // Adds to the selection, where selectRow replaces it. Model rows 3 and 1 come back as grid rows
  // 2 and 4, in ascending order although 4 was selected first.
  Grid.selectionModel()->select(Grid.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(Grid.SelectedRows(), (std::vector<int>{2, 4}));
}

// Rows keep their numbers, and the titles their places, whatever order the body is shown in.
TEST_F(StringGridTest, SortsTheBodyByTheClickedColumnsKeys) {
  Grid.SetRowCount(4);
  const std::tuple<QString, QString, qulonglong> Rows[] = {{"b", "10 kB", 10240}, {"C", "9 bytes", 9}, {"a", "2 MB", 2 << 20}};
  for (int Row = 0; Row < 3; ++Row) {
    Grid.SetCell(0, Row + 1, std::get<0>(Rows[Row]));
    // The third argument is the key to sort by. By text "9 bytes" would rank above "2 MB" and "10
    // kB"; by the keys 2097152, 10240 and 9 it comes last.
    Grid.SetCell(1, Row + 1, std::get<1>(Rows[Row]), std::get<2>(Rows[Row]));
  }
  Grid.SetCell(0, 0, "Nombre");
  const auto Column = [&](int Col) {
    QStringList Texts;
    for (int Row = 0; Row < Grid.model()->rowCount(); ++Row) Texts << Shown(Row, Col);
    return Texts;
  };
  EXPECT_EQ(Column(0), (QStringList{"b", "C", "a"}));
  Grid.horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  // Text without a key sorts regardless of case; by character code "C" would come first.
  EXPECT_EQ(Column(0), (QStringList{"a", "b", "C"}));
  Grid.horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
  EXPECT_EQ(Column(1), (QStringList{"2 MB", "10 kB", "9 bytes"}));
  // The top row now shows "2 MB", which was stored in grid row 3.
  Grid.selectRow(0);
  EXPECT_EQ(Grid.SelectedRows(), std::vector<int>{3});
  EXPECT_EQ(Grid.Cell(0, 1), "b");
  EXPECT_EQ(Title(0), "Nombre");
  // Column -1 means no sorting and brings back the stored order.
  Grid.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  EXPECT_EQ(Column(0), (QStringList{"b", "C", "a"}));
}

TEST_F(StringGridTest, AlignsAColumnAndStretchesTheLast) {
  Grid.SetColAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(Grid.model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  // A column without an alignment gives no value, which leaves the choice to the view.
  EXPECT_FALSE(Grid.model()->index(0, 0).data(Qt::TextAlignmentRole).isValid());
  EXPECT_TRUE(Grid.horizontalHeader()->stretchLastSection());
}

TEST_F(StringGridTest, RowHeightAppliesToTitlesAndBody) {
  Grid.SetDefaultRowHeight(18);
  EXPECT_EQ(Grid.rowHeight(0), 18);
  EXPECT_EQ(Grid.horizontalHeader()->height(), 18);
}

}  // namespace
}  // namespace corvane
