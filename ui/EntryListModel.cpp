/*
 * Serves an archive's entries to a Qt view as a table, either one folder at a time or as a flat
 * list. FRows holds the rows shown: a value of 0 or more is an entry's index, a negative one a
 * folder. Rows come from ListedRows, pass through Found for the search and Sorted for the order,
 * and land in FRows. Relist does this inside a model reset when the entries, folder or flat mode
 * change, while SetFilter and sort go through Rearrange, which carries the view's persistent
 * indexes, such as its selection, over to the new rows.
 */
#include "ui/EntryListModel.hpp"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>
#include <unordered_map>

#include <QApplication>
#include <QCollator>
#include <QStyle>

#include "ui/EntryColumns.hpp"

namespace corvane {

namespace {

// Sort keys are made on every core, in pieces of this many rows, and the rows sorted in pieces
// of this many before they are merged.
constexpr size_t KeyPiece = 16384;
constexpr size_t SortPiece = 65536;

// Texts in the user's alphabetical order, capitals among small letters, and the numbers in them by
// value, so that "foto2" comes before "foto10". The C locale would compare the texts' code units,
// so it stands for no order of its own and the common one takes its place.
QCollator NameCollator(const QLocale& Locale) {
  QCollator Collator(Locale.language() == QLocale::C ? QLocale(QLocale::English) : Locale);
  Collator.setCaseSensitivity(Qt::CaseInsensitive);
  Collator.setNumericMode(true);
  return Collator;
}

// A sort key of either sign as one unsigned number in the same order.
uint64_t OrderedKey(const QVariant& Key) {
  if (Key.typeId() == QMetaType::LongLong) {
    // Flipping the top bit moves the negative numbers below the others: the smallest value becomes
    // 0, -1 becomes 2^63 - 1, and 0 becomes 2^63.
    return static_cast<uint64_t>(Key.toLongLong()) ^ (uint64_t{1} << 63);
  }
  return Key.toULongLong();
}

// Work(Begin, End) over the pieces of [0, Count), on as many threads as there are cores and pieces.
template <class TWork>
void InPieces(size_t Count, size_t Piece, const TWork& Work) {
  // Threads draw their pieces from this shared counter, so a quick thread simply takes more of
  // them. Work runs on several threads at once and must write only to its own range.
  std::atomic<size_t> Next{0};
  const auto Take = [&] {
    for (size_t Start = Next.fetch_add(Piece); Start < Count; Start = Next.fetch_add(Piece)) {
      Work(Start, std::min(Start + Piece, Count));
    }
  };
  const size_t Pieces = (Count + Piece - 1) / Piece;
  // Declared after Next and Take, so the jthreads are joined before what they refer to goes away,
  // and all the work is done when InPieces returns. The calling thread works too, which also
  // covers a core count reported as 0.
  std::vector<std::jthread> Helpers;
  for (size_t Helper = 1; Helper < std::min<size_t>(Pieces, std::thread::hardware_concurrency()); ++Helper) {
    Helpers.emplace_back(Take);
  }
  Take();
}

// Pieces sorted on every core, then merged pairwise, each round's pairs at once.
template <class TLess>
void SortInPieces(std::vector<size_t>& Order, const TLess& Less) {
  const auto At = [&](size_t Index) { return Order.begin() + static_cast<ptrdiff_t>(std::min(Index, Order.size())); };
  InPieces(Order.size(), SortPiece, [&](size_t Begin, size_t End) { std::sort(At(Begin), At(End), Less); });
  // Every round doubles the length of the sorted runs. 200,000 rows start as four runs; the first
  // round merges two pairs, the second one pair, and then Width is 262,144 and the loop ends. At
  // cuts positions off at the end of Order, so a short or missing second run does no harm.
  for (size_t Width = SortPiece; Width < Order.size(); Width *= 2) {
    const size_t Pairs = (Order.size() + 2 * Width - 1) / (2 * Width);
    InPieces(Pairs, 1, [&](size_t Pair, size_t) {
      const size_t Begin = Pair * 2 * Width;
      std::inplace_merge(At(Begin), At(Begin + Width), At(Begin + 2 * Width), Less);
    });
  }
}

}  // namespace

TEntryListModel::TEntryListModel(QObject* Parent)
    : QAbstractTableModel(Parent),
      FFolderIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
      FLockIcon(QStringLiteral(":/Browse/locked.png")) {}

void TEntryListModel::SetEntries(std::shared_ptr<const std::vector<TZipHeader>> Entries) {
  // Taken before the tree is rebuilt, because FFolder is an id in the old tree and may mean
  // another folder in the new one. Only the path can carry the place over.
  const std::u16string Folder = FolderPath();
  FEntries = std::move(Entries);
  const int Count = EntryCount();
  FFolders = TEntryFolders(Count, [this](size_t Index) { return EntryName(static_cast<int>(Index)); });
  SetFolderPath(Folder);
}

void TEntryListModel::ShowTitles() {
  FTitled = true;
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int TEntryListModel::EntryCount() const { return FEntries ? static_cast<int>(FEntries->size()) : 0; }

void TEntryListModel::SetFlat(bool Value) {
  if (Value == FFlat) return;
  FFlat = Value;
  Relist();
  emit FolderChanged();
}

void TEntryListModel::SetFolderPath(const std::u16string& Path) {
  std::u16string Nearest = Path;
  int Id = FFolders.FolderAt(Nearest);
  // Climbs to the closest folder that still exists: when "a/b/" is gone it tries "a/", then the
  // empty path. The top folder is always found, so the loop ends.
  while (Id < 0) {
    const size_t Slash = Nearest.size() < 2 ? std::u16string::npos : Nearest.rfind(u'/', Nearest.size() - 2);
    Nearest.resize(Slash == std::u16string::npos ? 0 : Slash + 1);
    Id = FFolders.FolderAt(Nearest);
  }
  const bool Changed = Id != FFolder;
  FFolder = Id;
  Relist();
  if (Changed) emit FolderChanged();
}

bool TEntryListModel::EnterFolder(int Row) {
  if (!IsFolder(Row)) return false;
  FFolder = FolderIdOf(FRows[Row]);
  Relist();
  emit FolderChanged();
  return true;
}

std::optional<int> TEntryListModel::GoUp() {
  const int Left = FFolder;
  const int Parent = FFolders.Folder(Left).Parent;
  if (FFlat || Parent < 0) return std::nullopt;
  FFolder = Parent;
  Relist();
  emit FolderChanged();
  // Looks for the row of the folder just left among its parent's rows. A search can hide that row,
  // and then there is none to return although the move was made.
  const auto Row = std::find(FRows.begin(), FRows.end(), -1 - Left);
  return Row == FRows.end() ? std::nullopt : std::optional<int>(static_cast<int>(Row - FRows.begin()));
}

// A search that holds more of the text than the last one looks only among the rows shown.
void TEntryListModel::SetFilter(const QString& Text) {
  TNameSearch Search(Text);
  // Compared before FSearch is replaced. When the new search is narrower, the rows shown already
  // hold every match in sorted order; otherwise the rows are listed and sorted afresh, since the
  // old search may have dropped some that now match.
  const bool Narrower = Search.Narrows(FSearch);
  FSearch = std::move(Search);
  Rearrange(Found(Narrower ? FRows : Sorted(ListedRows())));
}

std::optional<int> TEntryListModel::EntryOf(int Row) const {
  if (!IsListed(Row)) return std::nullopt;
  const TRef Ref = FRows[Row];
  if (Ref >= 0) return Ref;
  const auto& Own = FFolders.Folder(FolderIdOf(Ref)).Own;
  // A folder that only the names below it make has no entry to give, though its row is listed.
  return Own.empty() ? std::nullopt : std::optional<int>(Own.front());
}

std::vector<int> TEntryListModel::EntriesOf(const std::vector<int>& Rows) const {
  std::vector<int> Entries;
  std::vector<int> Folders;
  for (const int Row : Rows) {
    if (!IsListed(Row)) continue;
    const TRef Ref = FRows[Row];
    (Ref >= 0 ? Entries : Folders).push_back(Ref >= 0 ? Ref : FolderIdOf(Ref));
  }
  return FFolders.EntriesBelow(Entries, Folders);
}

// Gives the full path where ShownName gives the part below the open folder. Row is not checked
// here, so the caller must pass a listed one.
QString TEntryListModel::NameOf(int Row) const {
  const TRef Ref = FRows[Row];
  return QString::fromStdU16String(Ref >= 0 ? EntryName(Ref) : FFolders.PathOf(FolderIdOf(Ref)));
}

int TEntryListModel::rowCount(const QModelIndex& Parent) const {
  if (Parent.isValid()) return 0;
  // Without entries the table still has one row, with nothing in FRows behind it, so data asks
  // IsListed before it reads FRows.
  return FEntries ? static_cast<int>(FRows.size()) : 1;
}

int TEntryListModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : static_cast<int>(EntryColumns().size());
}

QVariant TEntryListModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || !IsListed(Index.row())) return {};
  const TRef Ref = FRows[Index.row()];
  const int Column = Index.column();
  const TEntryColumn& Shown = EntryColumns()[Column];
  switch (Role) {
    case Qt::DisplayRole: return Text(Ref, Column);
    case Qt::TextAlignmentRole: return QVariant(Shown.Alignment);
    case Qt::DecorationRole:
      if (Column != NameColumn()) return {};
      // The sign is tested first because IsFolderEntry uses Ref as an entry's index. A folder's
      // own entry shows up as a row of its own in the flat list.
      if (Ref < 0 || IsFolderEntry(Ref)) return FFolderIcon;
      return EncryptionOf(Entry(Ref)) != zeNone ? QVariant(FLockIcon) : QVariant();
    case SortKeyRole: {
      const TZipHeader* Header = HeaderOf(Ref);
      return Shown.SortKey && Header != nullptr ? Shown.SortKey(*Header) : QVariant(Text(Ref, Column));
    }
    default: return {};
  }
}

QVariant TEntryListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (!FTitled || Role != Qt::DisplayRole || Orientation != Qt::Horizontal || Section < 0 ||
      Section >= columnCount()) {
    return {};
  }
  return EntryColumns()[Section].Title;
}

Qt::ItemFlags TEntryListModel::flags(const QModelIndex& Index) const {
  return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

void TEntryListModel::sort(int Column, Qt::SortOrder Order) {
  FSortColumn = Column < columnCount() ? Column : -1;
  FSortOrder = Order;
  // Reorders only the rows already shown, so the search stays applied without being run again.
  Rearrange(Sorted(FRows));
}

// The folder's subfolders, then its files; every entry in the flat list.
std::vector<TEntryListModel::TRef> TEntryListModel::ListedRows() const {
  std::vector<TRef> Rows;
  if (FFlat) {
    Rows.resize(EntryCount());
    std::iota(Rows.begin(), Rows.end(), 0);
    return Rows;
  }
  const TEntryFolders::TFolder& Folder = FFolders.Folder(FFolder);
  Rows.reserve(Folder.Folders.size() + Folder.Files.size());
  // Folder id 3 is stored as -4. The extra 1 keeps even id 0 negative and so apart from entry 0;
  // going back to an id must undo the same sum.
  for (const int Id : Folder.Folders) Rows.push_back(-1 - Id);
  Rows.insert(Rows.end(), Folder.Files.begin(), Folder.Files.end());
  return Rows;
}

std::vector<TEntryListModel::TRef> TEntryListModel::Found(const std::vector<TRef>& Rows) const {
  if (FSearch.Empty()) return Rows;
  std::vector<TRef> Kept;
  for (const TRef Ref : Rows) {
    if (FSearch.Finds(ShownName(Ref))) Kept.push_back(Ref);
  }
  return Kept;
}

// Folders first in either order; rows alike by the column in the archive's order.
std::vector<TEntryListModel::TRef> TEntryListModel::Sorted(std::vector<TRef> Rows) const {
  // Among folders the comparison is turned round because their refs run downwards: folder 1 is -2
  // and folder 3 is -4, and folder 1 comes first.
  const auto Archived = [](TRef A, TRef B) { return (A < 0) != (B < 0) ? A < 0 : (A < 0 ? A > B : A < B); };
  if (FSortColumn < 0) {
    std::sort(Rows.begin(), Rows.end(), Archived);
    return Rows;
  }
  const TEntryColumn& Column = EntryColumns()[FSortColumn];
  const bool ByText = Column.SortKey == nullptr;
  // Only one of the two vectors is filled, by position in Rows. A folder without an entry has no
  // header and keeps the number 0.
  std::vector<uint64_t> Numbers(ByText ? 0 : Rows.size());
  std::vector<std::optional<QCollatorSortKey>> Texts(ByText ? Rows.size() : 0);
  InPieces(Rows.size(), KeyPiece, [&](size_t Begin, size_t End) {
    // Each piece makes its own collator, so no two threads share one.
    const QCollator Collator = NameCollator(FLocale);
    for (size_t At = Begin; At < End; ++At) {
      if (ByText) {
        Texts[At].emplace(Collator.sortKey(Text(Rows[At], FSortColumn)));
      } else if (const TZipHeader* Header = HeaderOf(Rows[At])) {
        Numbers[At] = OrderedKey(Column.SortKey(*Header));
      }
    }
  });
  const auto Compare = [&](size_t A, size_t B) {
    return ByText ? Texts[A]->compare(*Texts[B]) : (Numbers[A] < Numbers[B] ? -1 : Numbers[A] > Numbers[B]);
  };
  const bool Descending = FSortOrder == Qt::DescendingOrder;
  // Positions are sorted instead of the rows, because the keys are stored by position and Rows
  // must stay still while they are compared.
  std::vector<size_t> Order(Rows.size());
  std::iota(Order.begin(), Order.end(), size_t{0});
  SortInPieces(Order, [&](size_t A, size_t B) {
    if ((Rows[A] < 0) != (Rows[B] < 0)) return Rows[A] < 0;
    const int Relation = Compare(A, B);
    // Descending order turns round only the column's comparison, not the folders' place or the
    // order among equals.
    if (Relation != 0) return Descending ? Relation > 0 : Relation < 0;
    // std::sort may swap equal elements, so ties are settled here; the result then does not depend
    // on how the rows were cut into pieces.
    return Archived(Rows[A], Rows[B]);
  });
  std::vector<TRef> Arranged(Rows.size());
  std::transform(Order.begin(), Order.end(), Arranged.begin(), [&](size_t At) { return Rows[At]; });
  return Arranged;
}

void TEntryListModel::Rearrange(std::vector<TRef> Rows) {
  emit layoutAboutToBeChanged();
  // The old indexes and the refs behind them must be read before FRows is replaced, since
  // afterwards their row numbers point at other rows.
  const QModelIndexList Before = persistentIndexList();
  std::vector<TRef> Refs;
  Refs.reserve(Before.size());
  std::unordered_map<TRef, int> RowOf;
  for (const QModelIndex& Index : Before) {
    Refs.push_back(IsListed(Index.row()) ? FRows[Index.row()] : 0);
    RowOf.emplace(Refs.back(), -1);
  }
  FRows = std::move(Rows);
  if (!RowOf.empty()) {
    for (int Row = 0; Row < static_cast<int>(FRows.size()); ++Row) {
      if (const auto Found = RowOf.find(FRows[Row]); Found != RowOf.end()) Found->second = Row;
    }
  }
  QModelIndexList After;
  After.reserve(Before.size());
  for (qsizetype Nth = 0; Nth < Before.size(); ++Nth) {
    // A row still at -1 was not met among the new rows; its index becomes invalid, so an entry
    // hidden by a search drops out of the selection.
    const int Row = RowOf.at(Refs[Nth]);
    After << (Row < 0 ? QModelIndex() : index(Row, Before[Nth].column()));
  }
  changePersistentIndexList(Before, After);
  emit layoutChanged();
}

void TEntryListModel::Relist() {
  beginResetModel();
  // Filtering comes before sorting, so keys are made only for the rows that match.
  FRows = Sorted(Found(ListedRows()));
  endResetModel();
}

QString TEntryListModel::ShownName(TRef Ref) const {
  if (Ref < 0) return QString::fromStdU16String(FFolders.Folder(FolderIdOf(Ref)).Name);
  const std::u16string Name = EntryName(Ref);
  // With "a/b/" open the length is 4, and "a/b/c.txt" is shown as "c.txt"; the flat list cuts
  // nothing.
  const size_t Folder = FFlat ? 0 : FFolders.Folder(FFolders.FolderOf(Ref)).PathLength;
  return QString::fromStdU16String(Name.substr(std::min(Folder, Name.size())));
}

QString TEntryListModel::Text(TRef Ref, int Column) const {
  if (Column == NameColumn()) return ShownName(Ref);
  const TZipHeader* Header = HeaderOf(Ref);
  // A folder without an entry of its own has only a name, and its other cells stay blank.
  return Header != nullptr ? EntryColumns()[Column].Text(*Header, FLocale) : QString();
}

bool TEntryListModel::IsFolderEntry(TRef Ref) const {
  const auto& Own = FFolders.Folder(FFolders.FolderOf(Ref)).Own;
  return std::find(Own.begin(), Own.end(), Ref) != Own.end();
}

const TZipHeader* TEntryListModel::HeaderOf(TRef Ref) const {
  // The pointer leads into the shared entries, so it must not be kept beyond the next SetEntries.
  if (Ref >= 0) return &Entry(Ref);
  const auto& Own = FFolders.Folder(FolderIdOf(Ref)).Own;
  return Own.empty() ? nullptr : &Entry(Own.front());
}

}  // namespace corvane
