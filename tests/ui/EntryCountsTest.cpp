// The status bar's count of the entries listed and selected, with their sizes; Ctrl+W closes the
// archive and Enter opens the current entry.
#include <QApplication>
#include <QLabel>
#include <QStatusTipEvent>
#include <QTest>

#include "tests/ui/WindowTestSupport.hpp"
#include "ui/EntryCounts.hpp"

namespace corvane {
namespace {

// The second list holds positions in the first, not sizes: {1, 2} picks 2048 and 0, which gives
// 2.0 KiB of 3.0. Singular or plural follows the total, not the number selected.
TEST(EntryCountsText, CountsAndAddsUpTheSizes) {
  EXPECT_EQ(EntryCountsText({}, {}), QString());
  EXPECT_EQ(EntryCountsText({5}, {}), QStringLiteral("1 entrada · 5 bytes"));
  EXPECT_EQ(EntryCountsText({5}, {0}), QStringLiteral("1 de 1 entrada seleccionada · 5 bytes de 5 bytes"));
  EXPECT_EQ(EntryCountsText({1024, 2048, 0}, {}), QStringLiteral("3 entradas · 3.0 KiB"));
  EXPECT_EQ(EntryCountsText({1024, 2048, 0}, {1, 2}),
            QStringLiteral("2 de 3 entradas seleccionadas · 2.0 KiB de 3.0 KiB"));
}

class EntryCounts : public TWindowTest {
protected:
  // The sizes are 4, 5 and 3000 bytes, 3009 in all, which shows as 2.9 KiB. The window is made
  // active so that the key presses below reach its shortcuts.
  EntryCounts() {
    WriteArchive(PathOf("docs.zip"), {{"b.txt", "beta"}, {"a.txt", "alpha"}, {"c.txt", QByteArray(3000, 'c')}});
    Form.OpenArchive(PathOf("docs.zip"));
    Form.activateWindow();
    QApplication::setActiveWindow(&Form);
  }
  QString Panel0() const { return Form.findChild<QLabel*>("StatusBar1Panel0")->text(); }
};

TEST_F(EntryCounts, TheStatusBarCountsTheEntriesAndTheSelection) {
  // Nothing was clicked: opening the archive selects its first row, b.txt with 4 bytes.
  EXPECT_EQ(Panel0(), QStringLiteral("1 de 3 entradas seleccionadas · 4 bytes de 2.9 KiB"));
  Grid().selectAll();
  EXPECT_EQ(Panel0(), QStringLiteral("3 de 3 entradas seleccionadas · 2.9 KiB de 2.9 KiB"));
  Grid().clearSelection();
  EXPECT_EQ(Panel0(), QStringLiteral("3 entradas · 2.9 KiB"));
}

TEST_F(EntryCounts, AHintStandsInForTheCountsWhileThePointerRests) {
  QStatusTipEvent Hint(QStringLiteral("Abrir un fichero comprimido"));
  QApplication::sendEvent(&Form, &Hint);
  EXPECT_EQ(Panel0(), QStringLiteral("Abrir un fichero comprimido"));
  // Qt sends an empty tip when the pointer leaves, and the counts must then return as they were.
  QStatusTipEvent Gone{QString()};
  QApplication::sendEvent(&Form, &Gone);
  EXPECT_EQ(Panel0(), QStringLiteral("1 de 3 entradas seleccionadas · 4 bytes de 2.9 KiB"));
}

TEST_F(EntryCounts, CtrlWClosesTheArchive) {
  QTest::keyClick(&Grid(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(xf(), nullptr);
  EXPECT_EQ(NameText(), "...");
  EXPECT_TRUE(HintVisible());
  // The one row left is the empty row of a list without an archive, not an entry.
  EXPECT_EQ(BodyRows().size(), 1u);
  EXPECT_EQ(Panel0(), QString());
}

TEST_F(EntryCounts, EnterOpensTheCurrentEntry) {
  Grid().setFocus();
  // Moves off row 0, which opening had selected, so that a.txt can only come from the current row.
  Grid().setCurrentIndex(Grid().model()->index(1, 0));
  QTest::keyClick(&Grid(), Qt::Key_Return);
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown[0].startsWith("open: ") && Dialogs.Shown[0].endsWith("/a.txt"))
      << Dialogs.Shown[0].toStdString();
}

}  // namespace
}  // namespace corvane
