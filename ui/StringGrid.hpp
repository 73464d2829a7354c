// A grid of rows under a title row, as its model gives them: whole rows are selected, several at
// a time, and a click on a title sorts the body by that column (a third click unsorts it). A cell
// whose text the column cuts shows the whole text as its tooltip.
#pragma once

#include <vector>

#include <QString>
#include <QTableView>

namespace corvane {

class TStringGrid : public QTableView {
  Q_OBJECT

public:
  explicit TStringGrid(QWidget* Parent = nullptr);

  void setModel(QAbstractItemModel* Model) override;

  int ColCount() const;
  // The title row and the body's rows, in the order shown.
  int RowCount() const;
  int FixedRows() const { return 1; }
  // Row 0 the titles, row 1 the first body row shown; empty beyond the rows.
  QString Cell(int Col, int Row) const;

  void SetColWidth(int Col, int Width);
  // What the column's texts need, of the rows in view.
  int ColContentsWidth(int Col) const { return sizeHintForColumn(Col); }
  // As wide as the column's texts need, if it is narrower, and no wider than Limit.
  void WidenColToContents(int Col, int Limit = INT_MAX);
  void SetDefaultRowHeight(int Height);

  // The model's rows selected, ascending.
  std::vector<int> SelectedRows() const;

signals:
  void RowDoubleClicked(int Row);
  // Return or Enter pressed on the current row.
  void RowEntered(int Row);
  // The user began to drag the selected rows; what they carry is the owner's to make.
  void DragRequested();

protected:
  void startDrag(Qt::DropActions Supported) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool viewportEvent(QEvent* Event) override;
};

}  // namespace corvane
