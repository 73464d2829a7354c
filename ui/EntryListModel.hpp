// The entry list as the grid shows it: every entry of the archive, a row each (the flat list), or
// one folder at a time, its subfolders first and then its files, folders that only the names
// below them make among them. Texts, sort keys and the search are made from the archive's own
// headers when they are asked for, so that a row costs a number, and a million entries list,
// sort and narrow in well under a second each. The order chosen and the search hold through
// later listings.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QIcon>
#include <QLocale>

#include "archive/ZipFile.hpp"
#include "ui/EntryFolders.hpp"
#include "ui/SearchText.hpp"

namespace corvane {

class TEntryListModel : public QAbstractTableModel {
  Q_OBJECT

public:
  // What a cell sorts by: its column's sort key, or its text where the column has none.
  static constexpr int SortKeyRole = Qt::UserRole;

  explicit TEntryListModel(QObject* Parent = nullptr);

  // Lists Entries, in the folder listed before while the names still make it. Without them the
  // list holds one empty row, as at start.
  void SetEntries(std::shared_ptr<const std::vector<TZipHeader>> Entries);
  // The column titles, which the list has not at start.
  void ShowTitles();
  int EntryCount() const;
  const TZipHeader& Entry(int Index) const { return (*FEntries)[Index]; }
  std::u16string EntryName(int Index) const { return Entry(Index).FileName.Text(); }

  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  // The folder listed while browsing by folders, "a/b/"; empty for the top one.
  std::u16string FolderPath() const { return FFolders.PathOf(FFolder); }
  // Lists the folder at Path, or the nearest one above it that the names make.
  void SetFolderPath(const std::u16string& Path);
  // Into the folder that Row shows; false when it shows none.
  bool EnterFolder(int Row);
  // To the folder that holds the one listed: the row that shows the folder left, none at the top.
  std::optional<int> GoUp();

  void SetFilter(const QString& Text);

  bool IsFolder(int Row) const { return IsListed(Row) && FRows[Row] < 0; }
  // The entry that Row shows; none for a folder that only the names below it make, or a row
  // that shows nothing.
  std::optional<int> EntryOf(int Row) const;
  // The entries that Rows stand for, a folder's row with everything below it: ascending, each once.
  std::vector<int> EntriesOf(const std::vector<int>& Rows) const;
  // What messages call Row: the entry's whole name, or the folder's path; Row shows one.
  QString NameOf(int Row) const;

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  // Column -1: the archive's own order.
  void sort(int Column, Qt::SortOrder Order) override;

signals:
  // Another folder is listed, or the flat list in place of the folders, or the other way.
  void FolderChanged();

private:
  // A row: an entry's index, or for a folder -1 - its id among FFolders.
  using TRef = int32_t;

  bool IsListed(int Row) const { return Row >= 0 && static_cast<size_t>(Row) < FRows.size(); }
  std::vector<TRef> ListedRows() const;
  std::vector<TRef> Found(const std::vector<TRef>& Rows) const;
  std::vector<TRef> Sorted(std::vector<TRef> Rows) const;
  // The rows change and the selected ones stay selected where they are still shown.
  void Rearrange(std::vector<TRef> Rows);
  void Relist();
  QString ShownName(TRef Ref) const;
  QString Text(TRef Ref, int Column) const;
  const TZipHeader* HeaderOf(TRef Ref) const;
  // An entry that stands for a folder, shown as one in the flat list.
  bool IsFolderEntry(TRef Ref) const;
  int FolderIdOf(TRef Ref) const { return -1 - Ref; }

  std::shared_ptr<const std::vector<TZipHeader>> FEntries;
  TEntryFolders FFolders;
  int FFolder = TEntryFolders::Top;
  bool FFlat = false;
  TNameSearch FSearch;
  int FSortColumn = -1;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
  std::vector<TRef> FRows;
  bool FTitled = false;
  QLocale FLocale;
  QIcon FFolderIcon;
  QIcon FLockIcon;
};

}  // namespace corvane
