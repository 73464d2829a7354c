/*
 * Pins down how the main window looks and is wired before any archive is opened: object names,
 * captions, images, shortcuts, sizes, columns and focus. The tests find widgets in the fixture's
 * Form by object name and compare them with literal values. Where sizes depend on the layout,
 * pending events are processed before measuring. Hints and tooltips are provoked by sending the
 * events a mouse would cause. HintPlacement runs one test over several window sizes.
 */
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include "tests/ui/WindowTestSupport.hpp"
#include "ui/OpenDialog.hpp"

namespace corvane {
namespace {

using WindowLayout = TWindowTest;

// What one action is expected to have. Caption and Hint are read as UTF-8 because they hold
// accented letters, the other fields as Latin-1. An empty Shortcut means that the action has none.
struct TActionRow {
  const char* Name;
  const char* Caption;
  const char* Hint;
  const char* Image;
  const char* Shortcut;
};

// Other tests and the fixture's helpers find widgets by these names, so renaming one breaks them
// too. EXPECT rather than ASSERT lets one run list all the missing names.
TEST_F(WindowLayout, HasEveryComponentUnderItsName) {
  for (const char* Name : {"StatusBar1", "Panel1", "CoolBar1", "ToolBar1", "ToolButton1", "ToolButton2",
                           "ToolButton3", "ToolButton4", "ToolButton5", "ToolButton6", "ToolButton7", "ToolButton8", "pnlName",
                           "StringGrid1", "pnlArrastrar", "ActionList1", "OpenDialog1", "OpenDialogZIP"}) {
    EXPECT_NE(Form.findChild<QObject*>(QString::fromLatin1(Name)), nullptr) << Name;
  }
  EXPECT_EQ(Form.objectName(), "Form3");
}

TEST_F(WindowLayout, StartsWithoutAnArchive) {
  EXPECT_EQ(xf(), nullptr);
  EXPECT_EQ(ZipFileName(), "");
  EXPECT_EQ(NameText(), "...");
  EXPECT_TRUE(HintVisible());
}

TEST_F(WindowLayout, FormHasItsCaptionSizeAndFont) {
  EXPECT_EQ(Form.windowTitle(), "Corvane");
  EXPECT_EQ(Form.size(), QSize(652, 406));
  // A QFont keeps the family it was asked for, so this holds even where the font is not installed.
  EXPECT_EQ(Form.font().families().front(), "Tahoma");
  EXPECT_EQ(Form.font().pixelSize(), 11);
  EXPECT_FALSE(Form.windowIcon().isNull());
}

TEST_F(WindowLayout, ActionsHaveTheirCaptionsHintsAndImages) {
  const TActionRow Rows[] = {
      {"ActionNuevoZIP", "&Nuevo", "Crear un nuevo fichero ZIP", ":/ImageList1/0.png", "Ctrl+N"},
      {"ActionAddFiles", "&Añadir ficheros", "Añadir ficheros a un archivo comprimido", ":/ImageList1/1.png", ""},
      {"ActionOpen", "A&brir fichero", "Abrir un fichero comprimido", ":/ImageList1/2.png", "Ctrl+O"},
      {"ActionTest", "&Testear", "Testear un fichero existente", ":/ImageList1/3.png", "Ctrl+T"},
      {"ActionExtract", "Extraer ficheros", "Extraer ficheros de un archivo comprimido", ":/ImageList1/4.png",
       "Ctrl+E"},
  };
  auto* ActionList1 = Form.findChild<QActionGroup*>("ActionList1");
  // Exactly the five actions below are in the group, so ActionAddFolder and ActionExtractSelected,
  // which the tool bar also shows, must stay outside it.
  ASSERT_EQ(ActionList1->actions().size(), 5);
  for (const TActionRow& Row : Rows) {
    auto* Action = Form.findChild<QAction*>(QString::fromLatin1(Row.Name));
    ASSERT_NE(Action, nullptr) << Row.Name;
    EXPECT_EQ(Action->actionGroup(), ActionList1);
    EXPECT_EQ(Action->text(), QString::fromUtf8(Row.Caption));
    EXPECT_EQ(Action->statusTip(), QString::fromUtf8(Row.Hint));
    EXPECT_TRUE(Action->isEnabled());
    // An empty string makes an empty key sequence, which equals that of an action without a
    // shortcut.
    EXPECT_EQ(Action->shortcut(), QKeySequence(QString::fromLatin1(Row.Shortcut))) << Row.Name;
    // QIcon has no equality operator, so both icons are drawn at 16 by 16 and their pixels
    // compared.
    EXPECT_EQ(Action->icon().pixmap(16, 16).toImage(),
              QIcon(QString::fromLatin1(Row.Image)).pixmap(16, 16).toImage())
        << Row.Name;
  }
}

TEST_F(WindowLayout, ToolBarHoldsTheButtonsInOrder) {
  // Pairs each item's name with its action's name; nullptr marks a spacer, which is checked only
  // for its name and its width limit of 8.
  const std::pair<const char*, const char*> Order[] = {
      {"ToolButton1", "ActionNuevoZIP"}, {"ToolButton3", "ActionOpen"},    {"ToolButton4", nullptr},
      {"ToolButton2", "ActionAddFiles"}, {"ToolButton9", "ActionAddFolder"}, {"ToolButton7", "ActionExtract"},
      {"ToolButton8", "ActionExtractSelected"}, {"ToolButton6", nullptr},  {"ToolButton5", "ActionTest"},
  };
  auto* ToolBar1 = Form.findChild<QToolBar*>("ToolBar1");
  const QList<QAction*> Items = ToolBar1->actions();
  // Must stop the test on a mismatch, since the loop uses Index on Order and extra items would
  // read past its end.
  ASSERT_EQ(Items.size(), int(std::size(Order)));
  for (int Index = 0; Index < Items.size(); ++Index) {
    QWidget* Item = ToolBar1->widgetForAction(Items[Index]);
    const auto [Name, ActionName] = Order[Index];
    ASSERT_EQ(Item->objectName(), Name);
    if (ActionName == nullptr) {
      EXPECT_EQ(Item->maximumWidth(), 8) << Name;
      continue;
    }
    auto* Button = qobject_cast<QToolButton*>(Item);
    ASSERT_NE(Button, nullptr) << Name;
    EXPECT_EQ(Button->defaultAction()->objectName(), ActionName);
    EXPECT_EQ(Button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(Button->maximumWidth(), 23);
    EXPECT_EQ(Button->focusPolicy(), Qt::NoFocus);
  }
}

TEST_F(WindowLayout, PanelsHaveTheirTexts) {
  auto* pnlName = Form.findChild<QLabel*>("pnlName");
  EXPECT_EQ(pnlName->text(), "...");
  EXPECT_EQ(pnlName->toolTip(), "Nombre del fichero");
  EXPECT_EQ(pnlName->statusTip(), "Nombre del fichero");
  EXPECT_EQ(pnlName->height(), 19);
  EXPECT_TRUE(pnlName->font().bold());
  auto* pnlArrastrar = Form.findChild<QLabel*>("pnlArrastrar");
  EXPECT_EQ(pnlArrastrar->text(),
            QStringLiteral("           Utiliza la opción de añadir o arrastra ficheros aquí..."));
  EXPECT_EQ(pnlArrastrar->size(), QSize(392, 57));
  EXPECT_TRUE(pnlArrastrar->font().bold());
  EXPECT_EQ(pnlArrastrar->palette().color(QPalette::Window), QColor(Qt::white));
}

// Equal to the viewport's width when the columns leave neither a gap on the right nor anything to
// scroll to.
int ColumnsWidth(const TStringGrid& Grid) {
  int Width = 0;
  for (int Col = 0; Col < Grid.ColCount(); ++Col) Width += Grid.columnWidth(Col);
  return Width;
}

// The six columns of old keep their widths; the method's, last, takes what the window has left.
TEST_F(WindowLayout, GridStartsWithSevenColumnsTwoRowsAndNoTitles) {
  // These add up to 608, so in a viewport 650 pixels wide the seventh column would get 42.
  const int Widths[] = {205, 93, 104, 64, 69, 73};
  EXPECT_EQ(Grid().ColCount(), 7);
  // The title row and one body row: the grid has a body row even without an archive.
  EXPECT_EQ(Grid().RowCount(), 2);
  EXPECT_EQ(Grid().FixedRows(), 1);
  // A list of seven empty strings, one for each column's missing title.
  EXPECT_EQ(GridRow(0), QStringList(7));
  for (int Col = 0; Col < 6; ++Col) {
    EXPECT_EQ(Grid().columnWidth(Col), Widths[Col]) << Col;
  }
  QApplication::processEvents();  // the header stretches its last column once laid out
  EXPECT_EQ(ColumnsWidth(Grid()), Grid().viewport()->width());
  EXPECT_EQ(Grid().minimumWidth(), 650);
  EXPECT_EQ(Grid().horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
}

TEST_F(WindowLayout, ColumnsFillAWiderWindow) {
  Form.resize(1280, 760);
  // The new size reaches the header through the layout's events; without this the old widths could
  // be measured.
  QApplication::processEvents();
  EXPECT_EQ(Grid().columnWidth(0), 205);
  // With column 0 still at 205, a full viewport shows that the extra width was taken up further
  // right.
  EXPECT_EQ(ColumnsWidth(Grid()), Grid().viewport()->width());
  EXPECT_GT(Grid().viewport()->width(), 1200);
}

TEST_F(WindowLayout, DialogsHaveTheirTitlesOptionsAndFilter) {
  auto* OpenDialog1 = Form.findChild<TOpenDialog*>("OpenDialog1");
  EXPECT_EQ(OpenDialog1->Title(), QStringLiteral("Añadir ficheros"));
  // Only this dialog allows several files at once; the one for the archive takes a single name.
  EXPECT_EQ(OpenDialog1->Options(), ofHideReadOnly | ofAllowMultiSelect | ofEnableSizing);
  EXPECT_FALSE(OpenDialog1->Filter().has_value());
  auto* OpenDialogZIP = Form.findChild<TOpenDialog*>("OpenDialogZIP");
  EXPECT_EQ(OpenDialogZIP->Title(), "Nombre del fichero ZIP");
  EXPECT_EQ(OpenDialogZIP->Options(), ofHideReadOnly | ofEnableSizing);
  // Stops the test here if there is no filter, since the next lines dereference it.
  ASSERT_TRUE(OpenDialogZIP->Filter().has_value());
  EXPECT_EQ(OpenDialogZIP->Filter()->Description, "Ficheros comprimidos (*.zip)");
  EXPECT_EQ(OpenDialogZIP->Filter()->Pattern, "*.zip");
}

TEST_F(WindowLayout, StatusBarHasTwoPanelsAndShowsHints) {
  auto* StatusBar1 = Form.findChild<QStatusBar*>("StatusBar1");
  EXPECT_EQ(StatusBar1->height(), 19);
  EXPECT_EQ(StatusBar1->cursor().shape(), Qt::PointingHandCursor);
  auto* Panel0 = Form.findChild<QLabel*>("StatusBar1Panel0");
  EXPECT_EQ(Panel0->width(), 400);
  auto* ToolButton1 = Form.findChild<QToolButton*>("ToolButton1");
  // Sent directly, so the real mouse position does not matter. Entering the button must put its
  // action's status tip into the first panel.
  QEnterEvent Enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(ToolButton1, &Enter);
  EXPECT_EQ(Panel0->text(), "Crear un nuevo fichero ZIP");
}

TEST_F(WindowLayout, ToolButtonsShowTheirActionAndShortcutAsTooltip) {
  // The tip is the caption without its "&", followed by the shortcut in brackets if there is one:
  // "A&brir fichero" with Ctrl+O gives "Abrir fichero (Ctrl+O)", while "&Añadir ficheros" has no
  // shortcut and stands alone.
  const std::pair<const char*, const char*> Tips[] = {
      {"ToolButton1", "Nuevo (Ctrl+N)"},           {"ToolButton3", "Abrir fichero (Ctrl+O)"},
      {"ToolButton2", "Añadir ficheros"},          {"ToolButton7", "Extraer ficheros (Ctrl+E)"},
      {"ToolButton8", "Extraer seleccionados (Ctrl+Shift+E)"}, {"ToolButton5", "Testear (Ctrl+T)"},
  };
  for (const auto& [Name, Tip] : Tips) {
    auto* Button = Form.findChild<QToolButton*>(Name);
    QHelpEvent Help(QEvent::ToolTip, QPoint(1, 1), Button->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(Button, &Help);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(Tip)) << Name;
    QToolTip::hideText();
  }
  auto* pnlName = Form.findChild<QLabel*>("pnlName");
  QHelpEvent NameHelp(QEvent::ToolTip, QPoint(1, 1), pnlName->mapToGlobal(QPoint(1, 1)));
  QApplication::sendEvent(pnlName, &NameHelp);
  EXPECT_EQ(QToolTip::text(), "Nombre del fichero");
  QToolTip::hideText();
}

// The filter box too, but only when clicked or called by Ctrl+F: Tab stays in the grid.
TEST_F(WindowLayout, GridIsTheOnlyControlThatTabReaches) {
  auto* FilterBox = Form.findChild<QLineEdit*>("FilterBox");
  ASSERT_NE(FilterBox, nullptr);
  EXPECT_EQ(FilterBox->focusPolicy(), Qt::ClickFocus);
  // findChildren goes through all descendants, so the inner widgets of the grid and the filter box
  // turn up too and are exempted by isAncestorOf. isVisibleTo ignores whether Form itself is shown
  // and leaves out only children that are hidden within it. A new control that can take the focus
  // fails here until it gets Qt::NoFocus or an exemption.
  for (QWidget* Child : Form.findChildren<QWidget*>()) {
    if (Child->focusPolicy() != Qt::NoFocus && Child->isVisibleTo(&Form) && Child != &Grid() &&
        !Grid().isAncestorOf(Child) && Child != FilterBox && !FilterBox->isAncestorOf(Child)) {
      ADD_FAILURE() << Child->objectName().toStdString() << " takes the focus";
    }
  }
}

// Outer includes the window frame; HintAt is the hint's top left corner within its parent.
struct TResizeCase {
  QSize Outer;
  QPoint HintAt;
};

class HintPlacement : public TWindowTest, public ::testing::WithParamInterface<TResizeCase> {};

TEST_P(HintPlacement, SitsNearTheMiddleOfTheOuterSize) {
  // resize() sets the size without the frame, so the frame is measured and taken off first. With a
  // frame of 8 by 30, an outer 700 by 501 would need resize(692, 471).
  const QSize Frame = Form.frameGeometry().size() - Form.size();
  Form.resize(GetParam().Outer - Frame);
  // If the platform does not grant the size asked for, the expected position means nothing, so the
  // test stops.
  ASSERT_EQ(Form.frameGeometry().size(), GetParam().Outer);
  EXPECT_EQ(Form.findChild<QLabel*>("pnlArrastrar")->pos(), GetParam().HintAt);
}

// The hint measures 392 by 57, and the positions are half of what the outer size leaves over: (700
// - 392) / 2 = 154 and (501 - 57) / 2 = 222. The other two cases fix the rounding of halves to the
// even number: (444 - 57) / 2 = 193.5 gives 194, but (669 - 392) / 2 = 138.5 gives 138.
INSTANTIATE_TEST_SUITE_P(Cases, HintPlacement,
                         ::testing::Values(TResizeCase{{700, 501}, {154, 222}},
                                           TResizeCase{{668, 444}, {138, 194}},
                                           TResizeCase{{669, 444}, {138, 194}}));

}  // namespace
}  // namespace corvane
