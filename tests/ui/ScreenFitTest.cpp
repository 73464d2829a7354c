// The window never larger than its screen's free area, nor outside it.
#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "tests/ui/QtPrinters.hpp"
#include "tests/ui/ScriptedDialogs.hpp"
#include "tests/ui/WindowTestSupport.hpp"
#include "ui/ScreenFit.hpp"
#include "ui/StringGrid.hpp"
#include "ui/UMain.hpp"

namespace corvane {
namespace {

struct TFitCase {
  QRect Frame;
  QRect Available;
  QRect Fitted;
};

class FittedFrameOf : public ::testing::TestWithParam<TFitCase> {};

TEST_P(FittedFrameOf, StaysWithinTheFreeArea) {
  EXPECT_EQ(FittedFrame(GetParam().Frame, GetParam().Available), GetParam().Fitted);
}

// At a scale factor of 2 the layout's 652 x 406 is 1304 x 812 pixels on a screen of 1280 x 800.
INSTANTIATE_TEST_SUITE_P(
    Frames, FittedFrameOf,
    ::testing::Values(TFitCase{{0, 0, 652, 406}, {0, 0, 1280, 800}, {0, 0, 652, 406}},
                      TFitCase{{0, 0, 1304, 812}, {0, 0, 1280, 800}, {0, 0, 1280, 800}},
                      TFitCase{{0, 0, 1304, 812}, {0, 32, 1280, 736}, {0, 32, 1280, 736}},
                      TFitCase{{900, 600, 652, 406}, {0, 0, 1280, 800}, {628, 394, 652, 406}},
                      TFitCase{{-50, -20, 652, 406}, {0, 0, 1280, 800}, {0, 0, 652, 406}},
                      TFitCase{{1300, 10, 652, 406}, {1280, 0, 1920, 1080}, {1300, 10, 652, 406}}));

TEST(ListMinimumWidth, GivesUpWhatTheScreenHasNoRoomFor) {
  EXPECT_EQ(ListMinimumWidth(650, 1280, 2), 650);
  EXPECT_EQ(ListMinimumWidth(650, 640, 2), 638);
  EXPECT_EQ(ListMinimumWidth(650, 652, 2), 650);
  EXPECT_EQ(ListMinimumWidth(650, 1, 2), 0);
}

TEST(ScreenFit, AWindowLargerThanItsScreenIsShownWithinIt) {
  TForm3 Form(std::make_unique<TScriptedDialogs>());
  const QRect Available = Form.screen()->availableGeometry();
  Form.resize(Available.width() * 2, Available.height() * 2);
  Form.move(Available.topLeft() + QPoint(40, 40));
  Form.show();
  EXPECT_TRUE(Available.contains(Form.frameGeometry()))
      << Form.frameGeometry().width() << "x" << Form.frameGeometry().height();
  EXPECT_LE(Form.findChild<TStringGrid*>(QStringLiteral("StringGrid1"))->minimumWidth(), Available.width());
}

TEST(ScreenFit, TheLayoutsSizeStandsWhereTheScreenHasRoom) {
  TForm3 Form(std::make_unique<TScriptedDialogs>());
  Form.show();
  EXPECT_EQ(Form.size(), QSize(652, 406));
  EXPECT_EQ(Form.findChild<TStringGrid*>(QStringLiteral("StringGrid1"))->minimumWidth(), 650);
}

using ColumnsFit = TWindowTest;

// In the layout's width the columns need more than there is: the list scrolls to the last one,
// which shows its texts whole instead of taking what the others leave.
TEST_F(ColumnsFit, TheLastColumnKeepsItsTextsWholeWhereTheOthersLeaveItLess) {
  WriteArchive(PathOf("one.zip"), {{"a.txt", "alpha"}, {"b.txt", QByteArray(3000, 'b'), 0}});
  Form.OpenArchive(PathOf("one.zip"));
  QApplication::processEvents();
  const int Last = Grid().ColCount() - 1;
  EXPECT_GE(Grid().columnWidth(Last), Grid().ColContentsWidth(Last));
  EXPECT_EQ(Grid().columnWidth(0), 205);
}

}  // namespace
}  // namespace corvane
