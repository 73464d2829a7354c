// A grid of texts addressed by column and row. Row 0 is the title row while FixedRows is 1.
// Cells are kept also for rows at or beyond RowCount and appear once RowCount covers them.
#pragma once

#include <QString>
#include <QTableView>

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
  void SetCell(int Col, int Row, const QString& Text);
  void ClearRow(int Row);

  void SetColWidth(int Col, int Width);
  void SetDefaultRowHeight(int Height);

private:
  void Reshape(int Rows, int Fixed);

  TStringGridModel* FModel;
};

}  // namespace corvane
