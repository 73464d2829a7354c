/*
 * A table view on a model of its own, with a proxy between them that sorts and filters. Three row
 * numbers are in play: the grid row that callers use, the model's body row, which is the grid row
 * less FixedRows, and the proxy's row as shown. GridRow leads back from the last to the first, so
 * signals and SelectedRows speak of grid rows whatever the sorting or filter. Texts and sort keys
 * sit in maps keyed by grid row, apart from the row count, so a caller may fill cells first and
 * let SetRowCount bring them into view.
 */
#include "ui/StringGrid.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include <QAbstractTableModel>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

#include "ui/SearchText.hpp"

namespace corvane {

// Body row r of the view is grid row r + FixedRows; the fixed row is the horizontal header.
class TStringGridModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;

  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  int FixedRows() const { return FFixedRows; }

  // A full reset, which costs the view its column widths and selection, so the column count is set
  // before the widths.
  void SetColCount(int Value) {
    beginResetModel();
    FColCount = Value;
    endResetModel();
  }

  // Rows are taken out and put back rather than reset, so the columns keep their widths.
  void Reshape(int Rows, int Fixed) {
    // Qt wants a last row no smaller than the first, so an empty body sends no removal; the same
    // holds for the insertion below.
    if (const int Body = rowCount({}); Body > 0) {
      beginRemoveRows({}, 0, Body - 1);
      // Makes rowCount 0 before endRemoveRows, as the views expect to find it. The fixed count
      // must not change until the old body is gone, since rowCount depends on both.
      FRowCount = FFixedRows;
      endRemoveRows();
    }
    const int Body = Rows - Fixed;
    if (Body > 0) {
      beginInsertRows({}, 0, Body - 1);
    }
    FRowCount = Rows;
    FFixedRows = Fixed;
    if (Body > 0) {
      endInsertRows();
    }
    // The fixed row is no model row, so neither removal nor insertion tells the header that its
    // titles may have come or gone.
    if (FColCount > 0) {
      emit headerDataChanged(Qt::Horizontal, 0, FColCount - 1);
    }
  }

  QString Cell(int Col, int Row) const {
    // Looks up without inserting; a cell that was never set reads as an empty text. The key is row
    // first, the reverse of the arguments.
    const auto Found = FCells.find({Row, Col});
    return Found == FCells.end() ? QString() : Found->second;
  }

  void SetCell(int Col, int Row, const QString& Text, const QVariant& SortKey) {
    FCells[{Row, Col}] = Text;
    if (SortKey.isValid()) {
      FSortKeys[{Row, Col}] = SortKey;
    } else {
      // A text set again without a key must not go on sorting by the key of the text before it.
      FSortKeys.erase({Row, Col});
    }
    CellChanged(Col, Row);
  }

  void SetColAlignment(int Col, Qt::Alignment Alignment) { FAlignments[Col] = Alignment; }

  void ClearRow(int Row) {
    // With keys ordered by row first, one row is a single stretch of the map: for Row 3, from {3,
    // 0} up to but without {4, 0}. Cells in columns beyond ColCount go with it.
    FCells.erase(FCells.lower_bound({Row, 0}), FCells.lower_bound({Row + 1, 0}));
    FSortKeys.erase(FSortKeys.lower_bound({Row, 0}), FSortKeys.lower_bound({Row + 1, 0}));
    for (int Col = 0; Col < FColCount; ++Col) {
      CellChanged(Col, Row);
    }
  }

  int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : FRowCount - FFixedRows; }
  int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : FColCount; }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (!Index.isValid()) {
      return {};
    }
    const int Row = Index.row() + FFixedRows;
    switch (Role) {
      case Qt::DisplayRole: return Cell(Index.column(), Row);
      case Qt::TextAlignmentRole: {
        const auto Found = FAlignments.find(Index.column());
        return Found == FAlignments.end() ? QVariant() : QVariant(Found->second);
      }
      case TStringGrid::SortKeyRole: {
        const auto Found = FSortKeys.find({Row, Index.column()});
        // Without a key the cell's text is the key, which lessThan then compares by the collator.
        return Found == FSortKeys.end() ? QVariant(Cell(Index.column(), Row)) : Found->second;
      }
      default: return {};
    }
  }
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
    // Without a fixed row, row 0 belongs to the body and must not show as titles too.
    if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal || FFixedRows == 0) {
      return {};
    }
    return Cell(Section, 0);
  }
  Qt::ItemFlags flags(const QModelIndex& Index) const override {
    return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
  }

private:
  void CellChanged(int Col, int Row) {
    // Cells outside the present size are stored silently; an index for them would not exist, and
    // Reshape announces the rows once they count.
    if (Col >= FColCount || Row >= FRowCount) {
      return;
    }
    if (Row < FFixedRows) {
      emit headerDataChanged(Qt::Horizontal, Col, Col);
    } else {
      const QModelIndex Changed = index(Row - FFixedRows, Col);
      emit dataChanged(Changed, Changed, {Qt::DisplayRole});
    }
  }

  int FColCount = 0;
  int FRowCount = 0;
  int FFixedRows = 0;
  std::map<std::pair<int, int>, QString> FCells;  // by row, then column
  std::map<std::pair<int, int>, QVariant> FSortKeys;
  std::map<int, Qt::Alignment> FAlignments;
};

namespace {

// Texts in the user's alphabetical order, capitals among small letters, and the numbers in them by
// value, so that "foto2" comes before "foto10"; sort keys of other kinds by value. Filtered on one
// column's folded texts, each folded once while it stays the same.
class TSortedRows : public QSortFilterProxyModel {
public:
  explicit TSortedRows(QObject* Parent) : QSortFilterProxyModel(Parent), FCollator(QLocale()) {
    FCollator.setCaseSensitivity(Qt::CaseInsensitive);
    FCollator.setNumericMode(true);
  }

  void SetFilter(int Col, const QString& Text) {
    // Folds from another column may remain in FFolded; the comparison of texts in filterAcceptsRow
    // replaces them one by one.
    FFilterCol = Col;
    FFilter = SearchFolded(Text);
    invalidateRowsFilter();
  }

protected:
  bool filterAcceptsRow(int Row, const QModelIndex& Parent) const override {
    if (FFilter.isEmpty()) return true;
    const QString Text = sourceModel()->index(Row, FFilterCol, Parent).data().toString();
    if (static_cast<size_t>(Row) >= FFolded.size()) FFolded.resize(Row + 1);
    TFolded& Known = FFolded[Row];
    // A new slot's Text equals an empty cell text, so the null Folded is what marks the slot as
    // not yet filled.
    if (Known.Folded.isNull() || Known.Text != Text) Known = {Text, SearchFolded(Text)};
    return Known.Folded.contains(FFilter);
  }

  bool lessThan(const QModelIndex& Left, const QModelIndex& Right) const override {
    const QVariant A = Left.data(sortRole());
    const QVariant B = Right.data(sortRole());
    // Left and Right are source indexes. Two texts go to the collator; the base class compares
    // other kinds, by the same sort role.
    if (A.typeId() == QMetaType::QString && B.typeId() == QMetaType::QString) {
      return FCollator.compare(A.toString(), B.toString()) < 0;
    }
    return QSortFilterProxyModel::lessThan(Left, Right);
  }

private:
  struct TFolded {
    QString Text;
    QString Folded;
  };

  QCollator FCollator;
  int FFilterCol = 0;
  QString FFilter;
  mutable std::vector<TFolded> FFolded;  // by source row
};

// Lines between the body's rows only; the focused cell looks like the rest of its selected row.
class TRowLineDelegate : public QStyledItemDelegate {
public:
  explicit TRowLineDelegate(QTableView* View) : QStyledItemDelegate(View), FView(View) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QStyledItemDelegate::paint(Painter, Option, Index);
    // The style hands the colour over as an int that holds a QRgb.
    const auto Rgba =
        static_cast<QRgb>(FView->style()->styleHint(QStyle::SH_Table_GridLineColor, &Option, FView));
    Painter->save();
    Painter->setPen(QColor::fromRgba(Rgba));
    // The line lies inside the cell, on its last pixel row: y 17 for an 18 pixel row at y 0.
    Painter->drawLine(Option.rect.bottomLeft(), Option.rect.bottomRight());
    Painter->restore();
  }

protected:
  void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override {
    QStyledItemDelegate::initStyleOption(Option, Index);
    Option->state &= ~QStyle::State_HasFocus;
  }

private:
  QTableView* FView;
};

}  // namespace

TStringGrid::TStringGrid(QWidget* Parent)
    : QTableView(Parent), FModel(new TStringGridModel(this)), FSorted(new TSortedRows(this)) {
  FSorted->setSourceModel(FModel);
  FSorted->setSortRole(SortKeyRole);
  setModel(FSorted);
  setItemDelegate(new TRowLineDelegate(this));
  setShowGrid(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Rows are dragged out as the window makes them, never moved within the grid.
  setDragDropMode(QAbstractItemView::DragOnly);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(true);
  // Unsorted, in the order rows were given, until a title is clicked; a third click unsorts.
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  horizontalHeader()->setSortIndicatorClearable(true);
  // Turning sorting on sorts at once by the current indicator, so the -1 above must already be set
  // for the rows to keep their given order.
  setSortingEnabled(true);
  horizontalHeader()->hide();
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& Index) { emit RowDoubleClicked(GridRow(Index)); });
}

int TStringGrid::ColCount() const { return FModel->ColCount(); }

void TStringGrid::SetColCount(int Value) { FModel->SetColCount(Value); }

int TStringGrid::RowCount() const { return FModel->RowCount(); }

// Value 1 on a grid with a fixed row gives min(1, 0) = 0 fixed rows, so the former title row
// becomes the body. Value 0 gives -1, which Reshape raises to 0.
void TStringGrid::SetRowCount(int Value) { Reshape(Value, std::min(FModel->FixedRows(), Value - 1)); }

int TStringGrid::FixedRows() const { return FModel->FixedRows(); }

// RowCount must be raised first: with RowCount 1, a Value of 1 is refused.
void TStringGrid::SetFixedRows(int Value) {
  if (Value >= RowCount()) {
    throw EInvalidGridOperation("Fixed row count must be less than row count");
  }
  if (Value < 0 || Value > 1) {
    throw EInvalidGridOperation("A grid has no more than one fixed row");
  }
  Reshape(RowCount(), Value);
}

QString TStringGrid::Cell(int Col, int Row) const { return FModel->Cell(Col, Row); }

void TStringGrid::SetCell(int Col, int Row, const QString& Text, const QVariant& SortKey) {
  FModel->SetCell(Col, Row, Text, SortKey);
}

void TStringGrid::SetColAlignment(int Col, Qt::Alignment Alignment) { FModel->SetColAlignment(Col, Alignment); }

std::vector<int> TStringGrid::SelectedRows() const {
  std::vector<int> Rows;
  for (const QModelIndex& Index : selectionModel()->selectedRows()) {
    Rows.push_back(GridRow(Index));
  }
  // The selection comes in no order of grid rows, least of all when the body is sorted.
  std::sort(Rows.begin(), Rows.end());
  return Rows;
}

// Shown must be valid. Source row 4 under one fixed row is grid row 5.
int TStringGrid::GridRow(const QModelIndex& Shown) const {
  return FSorted->mapToSource(Shown).row() + FModel->FixedRows();
}

void TStringGrid::SetFilter(int Col, const QString& Text) {
  // The constructor puts a TSortedRows here; the header knows just its base, as the class is local
  // to this source.
  static_cast<TSortedRows*>(FSorted)->SetFilter(Col, Text);
}

// The base class is not called, so the view starts no drag of its own.
void TStringGrid::startDrag(Qt::DropActions) { emit DragRequested(); }

void TStringGrid::keyPressEvent(QKeyEvent* Event) {
  if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    emit RowEntered(GridRow(currentIndex()));
    return;
  }
  QTableView::keyPressEvent(Event);
}

void TStringGrid::ClearRow(int Row) { FModel->ClearRow(Row); }

void TStringGrid::SetColWidth(int Col, int Width) { setColumnWidth(Col, Width); }

void TStringGrid::WidenColToContents(int Col) {
  // The hint measures body cells, not the title, and the larger width wins, so a column is never
  // narrowed.
  setColumnWidth(Col, std::max(columnWidth(Col), sizeHintForColumn(Col)));
}

void TStringGrid::SetDefaultRowHeight(int Height) {
  verticalHeader()->setMinimumSectionSize(Height);
  verticalHeader()->setDefaultSectionSize(Height);
  horizontalHeader()->setFixedHeight(Height);
}

void TStringGrid::Reshape(int Rows, int Fixed) {
  FModel->Reshape(Rows, std::max(Fixed, 0));
  horizontalHeader()->setVisible(FModel->FixedRows() > 0);
  // The first body row starts out selected, as the grid's focused cell.
  if (!currentIndex().isValid() && FModel->rowCount({}) > 0) {
    // Row 0 of the proxy, hence the first row as sorted. If the filter hides the whole body the
    // index is invalid and no row becomes current.
    setCurrentIndex(FSorted->index(0, 0));
  }
}

}  // namespace corvane
