/*
 * Tests that TrySetStyle applies a named style sheet to the whole application, and how the main
 * window looks under it. The first tests compare the sheet with its resource and check what is
 * reported for unknown names. The later ones set Light Green, then build a window or a message box
 * and look at pixels and fonts. Style sheet and attribute belong to the one application object all
 * tests share, so the fixture resets both when a test ends.
 */
#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>

#include "tests/ui/WindowTestSupport.hpp"
#include "ui/Styles.hpp"

namespace corvane {
namespace {

// Every test leaves the application in the system look it found.
class Styles : public ::testing::Test {
protected:
  // Runs after a failed assertion too, so a broken test does not pass its style on to the next.
  ~Styles() override {
    qApp->setStyleSheet(QString());
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
  }

  TScriptedDialogs Dialogs;
};

// Asks for a tint rather than an exact shade. White and greys fail, as their green does not exceed
// the other two.
bool IsLightGreen(const QColor& Colour) {
  return Colour.green() > Colour.red() && Colour.green() > Colour.blue() && Colour.lightness() > 160;
}

// Has no lower limit on lightness, as a selected row may be dark, but wants a clear lead: (100,
// 130, 100) passes and (100, 115, 100) does not.
bool IsGreen(const QColor& Colour) {
  return Colour.green() > Colour.red() + 20 && Colour.green() > Colour.blue() + 20;
}

struct TStyleCase {
  const char* Name;
  const char* Resource;
};

class KnownStyle : public Styles, public ::testing::WithParamInterface<TStyleCase> {};

TEST_P(KnownStyle, IsAppliedToTheWholeApplication) {
  EXPECT_TRUE(TrySetStyle(QString::fromUtf8(GetParam().Name), true, Dialogs));
  // A style that is found is applied without a word, even with messages switched on.
  EXPECT_EQ(Dialogs.Shown, QStringList());
  EXPECT_EQ(qApp->styleSheet(), QString::fromUtf8(ReadFile(GetParam().Resource)));
  EXPECT_TRUE(QApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
}

INSTANTIATE_TEST_SUITE_P(Cases, KnownStyle,
                         ::testing::Values(TStyleCase{"Aqua Light Slate", ":/STYLE/AQUALIGHTSLATE"},
                                           TStyleCase{"Blue Graphite", ":/STYLE/BLUEGRAPHITE"},
                                           TStyleCase{"Light Green", ":/STYLE/LIGHTGREEN"},
                                           TStyleCase{"Yellow Graphite", ":/STYLE/YELLOWGRAPHITE"}));

TEST_F(Styles, AnUnknownNameKeepsTheLookAndSaysSoWhenAsked) {
  EXPECT_FALSE(TrySetStyle("Dark Purple", true, Dialogs));
  EXPECT_EQ(qApp->styleSheet(), "");
  ASSERT_TRUE(TrySetStyle("Light Green", true, Dialogs));
  const QString LightGreen = qApp->styleSheet();
  // Names are matched with their case, so this one is unknown. Three of the calls fail, but the
  // log holds two errors, because the last failure was asked to stay silent.
  EXPECT_FALSE(TrySetStyle("light green", true, Dialogs));
  EXPECT_FALSE(TrySetStyle("Dark Purple", false, Dialogs));
  EXPECT_EQ(qApp->styleSheet(), LightGreen);
  EXPECT_EQ(Dialogs.Shown,
            (QStringList{"error: Style \"Dark Purple\" not found", "error: Style \"light green\" not found"}));
}

TEST_F(Styles, LightGreenDrawsTheWindowInLightGreensAndKeepsTheLayoutsPanels) {
  ASSERT_TRUE(TrySetStyle("Light Green", true, Dialogs));
  // The window takes ownership of its dialogs, so it gets its own and the fixture's log stays
  // apart.
  TForm3 Form(std::make_unique<TScriptedDialogs>());
  Form.show();
  const QImage Shot = Form.grab().toImage();
  // The picture covers the whole window, so a point within a widget is first mapped to the
  // window's coordinates.
  const auto ColourAt = [&](const QWidget& Widget, QPoint At) {
    return Shot.pixelColor(Widget.mapTo(&Form, At));
  };
  const auto& CoolBar1 = *Form.findChild<QWidget*>("CoolBar1");
  const auto& StatusBar1 = *Form.findChild<QWidget*>("StatusBar1");
  const auto& Grid = *Form.findChild<TStringGrid*>("StringGrid1");
  // Between the tool bar and the filter box at its right end.
  const auto& FilterBox = *Form.findChild<QWidget*>("FilterBox");
  EXPECT_TRUE(IsLightGreen(ColourAt(CoolBar1, {FilterBox.geometry().left() - 20, 14})));
  EXPECT_TRUE(IsLightGreen(ColourAt(StatusBar1, {StatusBar1.width() - 40, 9})));
  EXPECT_TRUE(IsLightGreen(ColourAt(*Grid.horizontalHeader(), {20, 9})));
  EXPECT_TRUE(IsGreen(ColourAt(*Grid.viewport(), {150, 9})));  // the selected first row
  // These two panels keep the exact grey and white of the layout, which the style sheet must not
  // paint over.
  EXPECT_EQ(ColourAt(*Form.findChild<QWidget*>("pnlName"), {3, 9}), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(ColourAt(*Form.findChild<QWidget*>("pnlArrastrar"), {5, 5}), QColor(Qt::white));
}

TEST_F(Styles, LightGreenKeepsTheLayoutsFont) {
  ASSERT_TRUE(TrySetStyle("Light Green", true, Dialogs));
  TForm3 Form(std::make_unique<TScriptedDialogs>());
  Form.show();
  for (const char* Name : {"pnlName", "pnlArrastrar", "StringGrid1", "StatusBar1Panel0"}) {
    const QFont Font = Form.findChild<QWidget*>(Name)->font();
    EXPECT_EQ(Font.families().front(), "Tahoma") << Name;
    EXPECT_EQ(Font.pixelSize(), 11) << Name;
  }
  // Checked both ways: the style must neither take the bold from this panel nor spread it to the
  // grid.
  EXPECT_TRUE(Form.findChild<QWidget*>("pnlArrastrar")->font().bold());
  EXPECT_FALSE(Form.findChild<QWidget*>("StringGrid1")->font().bold());
}

TEST_F(Styles, LightGreenReachesDialogsCreatedAfterwards) {
  ASSERT_TRUE(TrySetStyle("Light Green", true, Dialogs));
  QMessageBox Box(QMessageBox::Information, "Information", "La extracción se ha producido correctamente",
                  QMessageBox::Ok);
  // Shown without exec, which would wait for a click. The pixel near the corner lies on the
  // background, clear of text and buttons.
  Box.show();
  EXPECT_TRUE(IsLightGreen(Box.grab().toImage().pixelColor(2, 2)));
}

}  // namespace
}  // namespace corvane
