// The filter box narrows the list to the names that hold its text, whatever their case and
// accents; Ctrl+F goes to it, Escape empties it, and the actions on the selection take the rows
// shown.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "tests/ui/WindowTestSupport.hpp"
#include "ui/SearchText.hpp"

namespace corvane {
namespace {

// Checks that filtering the list ignores case and accents. A fold case pairs a raw text with the
// folded one SearchFolded must give. The window tests open one archive as a flat list, put text in
// the filter box and compare the names the grid's model still gives. They read model rows, so a
// name the filter leaves out is simply not there.
struct TFoldCase {
  const char* Text;
  const char* Folded;
};

class Folding : public ::testing::TestWithParam<TFoldCase> {};

TEST_P(Folding, DropsCaseAndAccents) {
  EXPECT_EQ(SearchFolded(QString::fromUtf8(GetParam().Text)), QString::fromUtf8(GetParam().Folded));
}

INSTANTIATE_TEST_SUITE_P(Cases, Folding,
                         ::testing::Values(TFoldCase{"Vacío.TXT", "vacio.txt"}, TFoldCase{"ÑANDÚ", "nandu"},
                                           TFoldCase{"Ünïcödé/Ça", "unicode/ca"}, TFoldCase{"", ""}));

class Filter : public TWindowTest {
protected:
  Filter() {
    WriteArchive(PathOf("docs.zip"),
                 {{"léame.txt", "a"}, {"LEAME.md", "b"}, {"otro.bin", "c"}, {"docs/Léame/índice.txt", "d"}});
    Form.OpenArchive(PathOf("docs.zip"));
    ShowFlatList();
    Form.activateWindow();
    // A widget has focus only while its window is the active one, so without this the hasFocus
    // checks could fail.
    QApplication::setActiveWindow(&Form);
  }
  QLineEdit& Box() const { return *Form.findChild<QLineEdit*>("FilterBox"); }
  QStringList ShownNames() const {
    QStringList Names;
    for (int Row = 0; Row < Grid().model()->rowCount(); ++Row) {
      Names << Grid().model()->index(Row, 0).data().toString();
    }
    return Names;
  }
};

TEST_F(Filter, NarrowsTheListAsTheUserTypes) {
  QTest::keyClick(&Grid(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(Box().hasFocus());
  QTest::keyClicks(&Box(), "leame");
  // The folder part counts too: docs/Léame/índice.txt is kept for its folder, as the flat list
  // shows whole paths.
  EXPECT_EQ(ShownNames(), (QStringList{"léame.txt", "LEAME.md", "docs/Léame/índice.txt"}));
  // Capitals and an accent in the text typed show that it is folded as well, not just the names.
  Box().setText(QStringLiteral("ÍNDICE"));
  EXPECT_EQ(ShownNames(), QStringList{"docs/Léame/índice.txt"});
  Box().setText("nada");
  EXPECT_EQ(ShownNames(), QStringList());
}

TEST_F(Filter, EscapeEmptiesItAndGoesBackToTheList) {
  Box().setFocus();
  QTest::keyClicks(&Box(), "otro");
  ASSERT_EQ(ShownNames(), QStringList{"otro.bin"});
  QTest::keyClick(&Box(), Qt::Key_Escape);
  EXPECT_EQ(Box().text(), QString());
  EXPECT_EQ(ShownNames().size(), 4);
  EXPECT_TRUE(Grid().hasFocus());
}

TEST_F(Filter, HoldsForTheNextListingAndTheSelectionIsWhatItShows) {
  Box().setText("leame");
  WriteFile(PathOf("LeAmE2.txt"), "e");
  Dialogs.FileAnswers = {{PathOf("LeAmE2.txt")}};
  Trigger("ActionAddFiles");
  EXPECT_EQ(ShownNames(), (QStringList{"léame.txt", "LEAME.md", "docs/Léame/índice.txt", "LeAmE2.txt"}));
  Grid().selectAll();
  // Four rows are selected here, and only LEAME.md has "md" in its folded name. The rows that drop
  // out must leave the selection too, or their files would turn up in out/.
  Box().setText("md");
  ASSERT_TRUE(QDir().mkdir(PathOf("out")));
  Dialogs.FolderAnswers = {PathOf("out")};
  Trigger("ActionExtractSelected");
  EXPECT_EQ(QDir(PathOf("out")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{"LEAME.md"});
}

}  // namespace
}  // namespace corvane
