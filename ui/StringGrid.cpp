/*
 * Makes a QTableView behave as a plain list of rows, with whole-row selection, sorting titles and
 * tooltips for cut texts. Double clicks, Return and drags leave as signals whose meaning is up to
 * whoever connects to them. Rows are numbered in two ways: RowCount and Cell count the title row
 * as row 0, while the signals and SelectedRows give the model's own rows from 0. The delegate set
 * in the constructor both paints the cells and measures them for viewportEvent.
 */
#include "ui/StringGrid.hpp"

#include <algorithm>

#include <QHelpEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace corvane {

namespace {

// Lines between the body's rows only; the focused cell looks like the rest of its selected row.
class TRowLineDelegate : public QStyledItemDelegate {
public:
  explicit TRowLineDelegate(QTableView* View) : QStyledItemDelegate(View), FView(View) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QStyledItemDelegate::paint(Painter, Option, Index);
    // The style returns the colour as a signed int; an opaque one has its top bit set, hence the
    // cast before it is read as ARGB.
    const auto Rgba =
        static_cast<QRgb>(FView->style()->styleHint(QStyle::SH_Table_GridLineColor, &Option, FView));
    Painter->save();
    Painter->setPen(QColor::fromRgba(Rgba));
    // Drawn after the cell, or the selection's background would cover it. QRect's bottom is the
    // last pixel row inside: a cell 18 high from y 0 gets its line at y 17.
    Painter->drawLine(Option.rect.bottomLeft(), Option.rect.bottomRight());
    Painter->restore();
  }

  // Whether the cell's text needs more room than the cell gives it.
  bool Cuts(const QModelIndex& Index) const {
    QStyleOptionViewItem Option;
    Option.initFrom(FView);
    Option.rect = FView->visualRect(Index);
    initStyleOption(&Option, Index);
    return sizeHint(Option, Index).width() > Option.rect.width();
  }

protected:
  void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override {
    QStyledItemDelegate::initStyleOption(Option, Index);
    // The base class's paint fills its option through this override, so no focus frame is drawn.
    Option->state &= ~QStyle::State_HasFocus;
  }

private:
  QTableView* FView;
};

}  // namespace

TStringGrid::TStringGrid(QWidget* Parent) : QTableView(Parent) {
  // A view does not own its delegate, so the grid is made its parent. viewportEvent casts back to
  // this type; no other delegate may be set.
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
  // Turning sorting on sorts at once by the indicator's column, so the indicator has to be cleared
  // first.
  setSortingEnabled(true);
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& Index) { emit RowDoubleClicked(Index.row()); });
}

// The first body row starts out current, as the grid's focused cell, whenever rows come anew.
void TStringGrid::setModel(QAbstractItemModel* Model) {
  QTableView::setModel(Model);
  const auto FocusFirst = [this] {
    if (!currentIndex().isValid() && model()->rowCount() > 0) setCurrentIndex(model()->index(0, 0));
  };
  // Connected after the base class's own reset handling, which has then already dropped the old
  // current cell when FocusFirst looks.
  connect(Model, &QAbstractItemModel::modelReset, this, FocusFirst);
  FocusFirst();
}

int TStringGrid::ColCount() const { return model()->columnCount(); }

int TStringGrid::RowCount() const { return model()->rowCount() + FixedRows(); }

QString TStringGrid::Cell(int Col, int Row) const {
  if (Row == 0) return model()->headerData(Col, Qt::Horizontal, Qt::DisplayRole).toString();
  return model()->index(Row - FixedRows(), Col).data().toString();
}

std::vector<int> TStringGrid::SelectedRows() const {
  std::vector<int> Rows;
  for (const QModelIndex& Index : selectionModel()->selectedRows()) {
    Rows.push_back(Index.row());
  }
  // The selection model promises no order.
  std::sort(Rows.begin(), Rows.end());
  return Rows;
}

void TStringGrid::startDrag(Qt::DropActions) { emit DragRequested(); }

void TStringGrid::keyPressEvent(QKeyEvent* Event) {
  if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    emit RowEntered(currentIndex().row());
    return;
  }
  QTableView::keyPressEvent(Event);
}

bool TStringGrid::viewportEvent(QEvent* Event) {
  if (Event->type() == QEvent::ToolTip) {
    const auto& Help = static_cast<const QHelpEvent&>(*Event);
    const QModelIndex Index = indexAt(Help.pos());
    if (Index.isValid() && static_cast<const TRowLineDelegate*>(itemDelegate())->Cuts(Index)) {
      QToolTip::showText(Help.globalPos(), Index.data().toString(), viewport(), visualRect(Index));
    } else {
      QToolTip::hideText();
    }
    // Handled in both cases, so the base class never shows a tooltip of its own.
    return true;
  }
  return QTableView::viewportEvent(Event);
}

void TStringGrid::SetColWidth(int Col, int Width) { setColumnWidth(Col, Width); }

void TStringGrid::WidenColToContents(int Col, int Limit) {
  // Only ever widens: at width 60 with texts of 140 and Limit 100 the column becomes 100, but at
  // width 120 it stays 120.
  setColumnWidth(Col, std::max(columnWidth(Col), std::min(sizeHintForColumn(Col), Limit)));
}

void TStringGrid::SetDefaultRowHeight(int Height) {
  verticalHeader()->setMinimumSectionSize(Height);
  verticalHeader()->setDefaultSectionSize(Height);
  horizontalHeader()->setFixedHeight(Height);
}

}  // namespace corvane
