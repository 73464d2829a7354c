// A grid of texts addressed by column and row. Row 0 is the title row while FixedRows is 1.
// Cells are kept also for rows at or beyond RowCount and appear once RowCount covers them.
// Clicking a title sorts the body by that column; rows keep their numbers whatever is shown.
#pragma once

#include <vector>

#include <QSortFilterProxyModel>
#include <QString>
#include <QTableView>
#include <QVariant>

#include "platform/Exceptions.hpp"

namespace corvane {

class EInvalidGridOperation : public Exception {
public:
  using Exception::Exception;
};

class TStringGridModel;

class TStringGrid : public QTableView {
  Q_OBJECT

public:
  // What a body cell is sorted by: its sort key, or its text when it has none.
  static constexpr int SortKeyRole = Qt::UserRole;

  explicit TStringGrid(QWidget* Parent = nullptr);

  int ColCount() const;
  void SetColCount(int Value);
  int RowCount() const;
  // Fewer rows than fixed rows lower FixedRows to Value - 1.
  void SetRowCount(int Value);
  int FixedRows() const;
  // 0 or 1, and fewer than RowCount; EInvalidGridOperation otherwise.
  void SetFixedRows(int Value);

  QString Cell(int Col, int Row) const;
  // SortKey: what the cell sorts by, when its text would sort it wrong (numbers, dates).
  void SetCell(int Col, int Row, const QString& Text, const QVariant& SortKey = {});
  void ClearRow(int Row);
  void SetColAlignment(int Col, Qt::Alignment Alignment);

  void SetColWidth(int Col, int Width);
  // As wide as the column's texts need, if it is narrower.
  void WidenColToContents(int Col);
  void SetDefaultRowHeight(int Height);

  // The grid rows of the selected body rows, ascending.
  std::vector<int> SelectedRows() const;
  // Shows only the body rows whose text in Col holds Text, whatever the case and the accents; all
  // of them again when Text is empty. Holds for rows listed later too.
  void SetFilter(int Col, const QString& Text);

signals:
  void RowDoubleClicked(int Row);
  // Return or Enter pressed on the current row.
  void RowEntered(int Row);
  // The user began to drag the selected rows; what they carry is the owner's to make.
  void DragRequested();

protected:
  void startDrag(Qt::DropActions Supported) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void Reshape(int Rows, int Fixed);
  int GridRow(const QModelIndex& Shown) const;

  TStringGridModel* FModel;
  QSortFilterProxyModel* FSorted;
};

}  // namespace corvane
