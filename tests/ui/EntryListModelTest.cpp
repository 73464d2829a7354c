// The entry list's rows: one folder at a time with its subfolders first, folders that only the
// names below them make among them, or every entry flat; sorted, searched and chosen.
#include "ui/EntryListModel.hpp"

#include <QIcon>
#include <gtest/gtest.h>

#include "tests/ui/QtPrinters.hpp"

namespace corvane {
namespace {

// The compression method keeps its default, and both sizes are the same.
TZipHeader Header(const std::string& Name, uint64_t Size = 0) {
  TZipHeader Entry;
  Entry.Flag = 0x800;  // the name in UTF-8
  Entry.UncompressedSize = Size;
  Entry.CompressedSize = Size;
  Entry.FileName = TRawByteString(TBytes(Name.begin(), Name.end()), CP_UTF8);
  return Entry;
}

class EntryListModelTest : public ::testing::Test {
protected:
  // In the archive's order: a file at the top, folders with and without entries of their own.
  EntryListModelTest() {
    // Entries are numbered from 0 in this order: zeta.txt 0, fotos/ 1, foto10.jpg 2, foto2.jpg 3,
    // final.pdf 4, alfa.txt 5, leeme.txt 6. The tests below use these numbers. No entry is named
    // docs/ or docs/informe/; those folders exist only through the names below them.
    List.ShowTitles();
    List.SetEntries(std::make_shared<const std::vector<TZipHeader>>(std::vector<TZipHeader>{
        Header("zeta.txt", 30), Header("fotos/", 0), Header("fotos/foto10.jpg", 10), Header("fotos/foto2.jpg", 20),
        Header("docs/informe/final.pdf", 5), Header("alfa.txt", 40), Header("docs/leeme.txt", 1)}));
  }
  QStringList Names() const {
    QStringList Shown;
    for (int Row = 0; Row < List.rowCount(); ++Row) Shown << List.index(Row, 0).data().toString();
    return Shown;
  }
  // Gives -1 for a name that is not listed. The row holds only until the next change of folder,
  // order or search.
  int RowOf(const QString& Name) const { return static_cast<int>(Names().indexOf(Name)); }

  TEntryListModel List;
};

TEST_F(EntryListModelTest, ListsTheTopFolderSubfoldersFirstAlsoThoseWithoutAnEntry) {
  // Unsorted, the folders stand in the order in which the archive first mentions them: fotos at
  // entry 1, docs at entry 4. The files follow in their own order.
  EXPECT_EQ(Names(), (QStringList{"fotos", "docs", "zeta.txt", "alfa.txt"}));
  EXPECT_TRUE(List.IsFolder(0));
  EXPECT_EQ(List.EntryOf(0), 1);
  EXPECT_EQ(List.EntryOf(1), std::nullopt);  // docs/ has no entry of its own
  EXPECT_EQ(List.index(1, 2).data().toString(), "");
  EXPECT_EQ(List.index(2, 2).data().toString(), "30 bytes");
  EXPECT_FALSE(List.index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_EQ(List.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Nombre");
}

TEST_F(EntryListModelTest, GoesIntoAFolderAndBackUpToIt) {
  ASSERT_TRUE(List.EnterFolder(RowOf("docs")));
  EXPECT_EQ(List.FolderPath(), u"docs/");
  EXPECT_EQ(Names(), (QStringList{"informe", "leeme.txt"}));
  // A file's row is refused and the list stays in docs/, as the next step relies on.
  EXPECT_FALSE(List.EnterFolder(RowOf("leeme.txt")));
  ASSERT_TRUE(List.EnterFolder(RowOf("informe")));
  EXPECT_EQ(Names(), QStringList{"final.pdf"});
  // Going up returns the row of the folder just left, so that the caller can select it again; at
  // the top there is none to return.
  EXPECT_EQ(List.GoUp(), 0);  // the row of informe
  // Kept in a variable because RowOf must look at the list after the move, not before it.
  const std::optional<int> Left = List.GoUp();
  EXPECT_EQ(Left, RowOf("docs"));
  EXPECT_EQ(List.GoUp(), std::nullopt);
  EXPECT_EQ(List.FolderPath(), u"");
}

TEST_F(EntryListModelTest, TheFlatListShowsEveryEntryWholeInTheArchivesOrder) {
  List.SetFlat(true);
  EXPECT_EQ(Names(), (QStringList{"zeta.txt", "fotos/", "fotos/foto10.jpg", "fotos/foto2.jpg",
                                  "docs/informe/final.pdf", "alfa.txt", "docs/leeme.txt"}));
  // Row 1 is fotos/, but the flat list has no levels to go into or come back from.
  EXPECT_FALSE(List.EnterFolder(1));
  EXPECT_EQ(List.GoUp(), std::nullopt);
  List.SetFlat(false);
  EXPECT_EQ(Names().size(), 4);
}

TEST_F(EntryListModelTest, SortsFoldersFirstEitherWayAndNumbersByValue) {
  List.sort(0, Qt::AscendingOrder);
  EXPECT_EQ(Names(), (QStringList{"docs", "fotos", "alfa.txt", "zeta.txt"}));
  List.sort(0, Qt::DescendingOrder);
  // Descending turns round the folders and the files each within their own group; folders never
  // move below files.
  EXPECT_EQ(Names(), (QStringList{"fotos", "docs", "zeta.txt", "alfa.txt"}));
  List.sort(2, Qt::DescendingOrder);
  // By size, 40 comes before 30.
  EXPECT_EQ(Names(), (QStringList{"fotos", "docs", "alfa.txt", "zeta.txt"}));
  ASSERT_TRUE(List.EnterFolder(RowOf("fotos")));
  List.sort(0, Qt::AscendingOrder);
  // Digits in names compare as numbers, so 2 comes before 10; by plain text foto10.jpg would be
  // first.
  EXPECT_EQ(Names(), (QStringList{"foto2.jpg", "foto10.jpg"}));
  // Column -1 means no sorting and brings back the archive's order.
  List.sort(-1, Qt::AscendingOrder);
  EXPECT_EQ(Names(), (QStringList{"foto10.jpg", "foto2.jpg"}));
}

// A listing after a change keeps the folder, its order and its search.
TEST_F(EntryListModelTest, ANewListingKeepsTheFolderWhileTheNamesStillMakeIt) {
  ASSERT_TRUE(List.EnterFolder(RowOf("docs")));
  List.sort(0, Qt::DescendingOrder);
  List.SetEntries(std::make_shared<const std::vector<TZipHeader>>(
      std::vector<TZipHeader>{Header("docs/a.txt"), Header("docs/b.txt"), Header("otro.txt")}));
  // The folder and the descending order both outlive the new entries.
  EXPECT_EQ(Names(), (QStringList{"b.txt", "a.txt"}));
  // No name lies under docs/ any more, so the list goes back to the top instead of showing an
  // empty folder.
  List.SetEntries(std::make_shared<const std::vector<TZipHeader>>(std::vector<TZipHeader>{Header("otro.txt")}));
  EXPECT_EQ(List.FolderPath(), u"");
  EXPECT_EQ(Names(), QStringList{"otro.txt"});
}

TEST_F(EntryListModelTest, TheSearchNarrowsTheFolderListedOrTheFlatList) {
  // Case does not matter. fotos has a t and docs has none, so the search applies to folder rows as
  // well.
  List.SetFilter("T");
  EXPECT_EQ(Names(), (QStringList{"fotos", "zeta.txt", "alfa.txt"}));
  List.SetFilter(QStringLiteral("TXT"));
  // docs stays out although it holds leeme.txt: listed by folder, only the names in that folder
  // are searched, not what lies below them.
  EXPECT_EQ(Names(), (QStringList{"zeta.txt", "alfa.txt"}));
  List.SetFlat(true);
  // In the flat list the search runs over the whole name with its folders, which is why FOTO finds
  // everything in fotos/ below.
  EXPECT_EQ(Names(), (QStringList{"zeta.txt", "alfa.txt", "docs/leeme.txt"}));
  List.SetFilter(QStringLiteral("FOTO"));
  EXPECT_EQ(Names(), (QStringList{"fotos/", "fotos/foto10.jpg", "fotos/foto2.jpg"}));
  List.SetFilter({});
  EXPECT_EQ(Names().size(), 7);
}

TEST_F(EntryListModelTest, AFolderRowStandsForEverythingBelowIt) {
  // docs has no entry of its own, so only the two below it count, one of them a level deeper.
  EXPECT_EQ(List.EntriesOf({RowOf("docs")}), (std::vector<int>{4, 6}));
  // The result is in the archive's order, whatever the order of the rows given, and includes the
  // folder's own entry, 1.
  EXPECT_EQ(List.EntriesOf({RowOf("fotos"), RowOf("zeta.txt")}), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(List.NameOf(RowOf("docs")), "docs/");
  EXPECT_EQ(List.NameOf(RowOf("zeta.txt")), "zeta.txt");
  List.SetFlat(true);
  // A folder's row in the flat list also stands for the entries below it, not just for its own.
  EXPECT_EQ(List.EntriesOf({1}), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(List.index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());  // fotos/
  EXPECT_FALSE(List.index(2, 0).data(Qt::DecorationRole).isValid());
}

TEST_F(EntryListModelTest, WithoutEntriesItHoldsOneEmptyRow) {
  // Before the first listing there is one blank row and no titles, though the seven columns are
  // already there. The blank row stands for no entry, so asking for its entries gives nothing.
  TEntryListModel Start;
  EXPECT_EQ(Start.rowCount(), 1);
  EXPECT_EQ(Start.columnCount(), 7);
  EXPECT_EQ(Start.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "");
  EXPECT_EQ(Start.index(0, 0).data().toString(), "");
  EXPECT_EQ(Start.EntriesOf({0}), std::vector<int>());
  EXPECT_EQ(Start.EntryOf(0), std::nullopt);
  // An empty archive is not the same as none: its list has no rows at all.
  List.SetEntries(std::make_shared<const std::vector<TZipHeader>>());
  EXPECT_EQ(List.rowCount(), 0);
}

TEST_F(EntryListModelTest, AnEncryptedEntryHasTheLockMark) {
  TZipHeader Locked = Header("secreto.txt", 3);
  // Bit 0 of the flags marks encryption. With a plain method rather than 99, the method's text
  // names ZipCrypto.
  Locked.Flag |= 1;
  List.SetEntries(std::make_shared<const std::vector<TZipHeader>>(std::vector<TZipHeader>{Locked, Header("b")}));
  EXPECT_FALSE(List.index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_FALSE(List.index(1, 0).data(Qt::DecorationRole).isValid());
  EXPECT_EQ(List.index(0, 6).data().toString(), QStringLiteral("Sin comprimir · ZipCrypto"));
}

}  // namespace
}  // namespace corvane
