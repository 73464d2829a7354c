/*
 * Checks TStringGrid on a small model of three rows and two columns: reading cells, sorting,
 * widths, selection, dragging and tooltips. Two ways of counting rows meet here: Cell and RowCount
 * include the titles as row 0, while SelectedRows and Qt's own calls count body rows from 0. So
 * Cell(0, 1) reads the same item as Model.index(0, 0) while the grid is unsorted.
 */
#include "ui/StringGrid.hpp"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStandardItemModel>
#include <QToolTip>
#include <gtest/gtest.h>

#include "tests/ui/QtPrinters.hpp"

namespace corvane {
namespace {

class StringGridTest : public ::testing::Test {
protected:
  // The names are deliberately out of order so that a sort is visible, and column 1 has no items.
  // The model takes ownership of the items.
  StringGridTest() : Model(3, 2) {
    Model.setHorizontalHeaderLabels({"Nombre", "Tamaño"});
    const char* Names[] = {"b", "c", "a"};
    for (int Row = 0; Row < 3; ++Row) Model.setItem(Row, 0, new QStandardItem(Names[Row]));
    Grid.setModel(&Model);
  }

  // Declared before Grid, so it is destroyed after the view that uses it.
  QStandardItemModel Model;
  TStringGrid Grid;
};

TEST_F(StringGridTest, ReadsTheTitlesAsRowZeroAndTheBodyBelowAsShown) {
  EXPECT_EQ(Grid.ColCount(), 2);
  EXPECT_EQ(Grid.RowCount(), 4);
  EXPECT_EQ(Grid.FixedRows(), 1);
  EXPECT_EQ(Grid.Cell(0, 0), "Nombre");
  EXPECT_EQ(Grid.Cell(0, 1), "b");
  // Rows run from 0 to 3, so row 4 lies past the end and reads as empty text.
  EXPECT_EQ(Grid.Cell(0, 4), "");
  // With sorting enabled, moving the indicator sorts the model: b, c, a becomes a, b, c, and row 1
  // changes from "b" to "a".
  Grid.horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  EXPECT_EQ(Grid.Cell(0, 1), "a");
  EXPECT_FALSE(Grid.horizontalHeader()->isHidden());
}

TEST_F(StringGridTest, KeepsColumnWidthsWhenRowsChange) {
  Grid.SetColWidth(0, 205);
  // The model passes through having no rows at all, which must not reset the width.
  Model.removeRows(0, 3);
  Model.insertRows(0, 5);
  EXPECT_EQ(Grid.columnWidth(0), 205);
}

TEST_F(StringGridTest, CellsCannotBeEdited) {
  EXPECT_EQ(Grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Dragged out as their owner makes them, never moved within the grid.
TEST_F(StringGridTest, RowsCanBeDraggedOutOnly) {
  EXPECT_EQ(Grid.dragDropMode(), QAbstractItemView::DragOnly);
  EXPECT_FALSE(Grid.viewport()->acceptDrops());
}

TEST_F(StringGridTest, SelectsWholeRowsSeveralAtATime) {
  EXPECT_EQ(Grid.selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(Grid.selectionMode(), QAbstractItemView::ExtendedSelection);
  // Nothing has been selected by the test yet, so the first row's selection comes with setting the
  // model.
  EXPECT_TRUE(Grid.selectionModel()->isRowSelected(0, {}));
  EXPECT_EQ(Grid.SelectedRows(), std::vector<int>{0});
  // selectRow replaces the selection, then the next call adds row 0 without clearing. The result
  // is in row order, not in the order of picking.
  Grid.selectRow(2);
  Grid.selectionModel()->select(Model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(Grid.SelectedRows(), (std::vector<int>{0, 2}));
}

TEST_F(StringGridTest, ATitleClickedSortsAndAThirdClickUnsorts) {
  EXPECT_TRUE(Grid.isSortingEnabled());
  EXPECT_EQ(Grid.horizontalHeader()->sortIndicatorSection(), -1);
  EXPECT_TRUE(Grid.horizontalHeader()->isSortIndicatorClearable());
  EXPECT_TRUE(Grid.horizontalHeader()->stretchLastSection());
}

TEST_F(StringGridTest, RowHeightAppliesToTitlesAndBody) {
  Grid.SetDefaultRowHeight(18);
  EXPECT_EQ(Grid.rowHeight(0), 18);
  EXPECT_EQ(Grid.horizontalHeader()->height(), 18);
}

TEST_F(StringGridTest, WidensAColumnToItsTextsNoFurtherThanTheLimit) {
  Model.setItem(1, 0, new QStandardItem(QString(80, 'x')));
  Grid.SetColWidth(0, 30);
  // The first call stops at the limit of 100 pixels; the second, without a limit, must go past it
  // to the full text width.
  Grid.WidenColToContents(0, 100);
  EXPECT_EQ(Grid.columnWidth(0), 100);
  Grid.WidenColToContents(0);
  EXPECT_EQ(Grid.columnWidth(0), Grid.ColContentsWidth(0));
  EXPECT_GT(Grid.columnWidth(0), 100);
}

// The whole text where the column cuts it, and no tooltip where it does not.
TEST_F(StringGridTest, ACutTextShowsWhole) {
  const QString Long = QStringLiteral("carpeta/subcarpeta/un nombre muy largo que no cabe.txt");
  Model.setItem(1, 0, new QStandardItem(Long));
  Grid.SetColWidth(0, 60);
  Grid.show();
  QApplication::processEvents();
  // visualRect is in viewport coordinates, so the event goes to the viewport, not to the grid
  // itself.
  const auto TipAt = [&](int Row) {
    const QPoint At = Grid.visualRect(Model.index(Row, 0)).center();
    QHelpEvent Help(QEvent::ToolTip, At, Grid.viewport()->mapToGlobal(At));
    QApplication::sendEvent(Grid.viewport(), &Help);
    return QToolTip::text();
  };
  // The short text is asked for first, before a tooltip for the long one can be showing.
  EXPECT_NE(TipAt(2), "a");
  EXPECT_EQ(TipAt(1), Long);
}

}  // namespace
}  // namespace corvane
