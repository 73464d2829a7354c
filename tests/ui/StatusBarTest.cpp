/*
 * Tests the main window's status bar with hand-made mouse events. Hovering a widget has to put its
 * hint into panel zero, and pressing any part of the bar has to open the web page named in the
 * user's settings. Outcomes are read from the panel's text and from the Shown log of the scripted
 * dialogs, so no browser starts. The window reads the address while it is being built, which is
 * why the fixtures that configure one list TConfiguredAddress as their first base.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>

#include "tests/ui/WindowTestSupport.hpp"

namespace corvane {
namespace {

// Each call makes a short-lived object, whose destructor writes pending changes out; that lets a
// window with its own QSettings see them.
QSettings UserSettings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "Corvane", "Corvane"); }

// Written before the window exists, which reads it; gone again afterwards.
class TConfiguredAddress {
protected:
  // Null leaves the key unset, so the window falls back on its default address.
  explicit TConfiguredAddress(const char* Address) {
    if (Address != nullptr) {
      UserSettings().setValue("WebPageAddress", QString::fromUtf8(Address));
    }
  }
  ~TConfiguredAddress() { UserSettings().remove("WebPageAddress"); }
};

class TStatusBarTest : public TWindowTest {
protected:
  QLabel& Panel(int Index) const {
    return *Form.findChild<QLabel*>(QStringLiteral("StatusBar1Panel%1").arg(Index));
  }
  QStatusBar& Bar() const { return *Form.findChild<QStatusBar*>("StatusBar1"); }
};

void Hover(QWidget& Widget) {
  QEnterEvent Enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&Widget, &Enter);
}

void Leave(QWidget& Widget) {
  QEvent Left(QEvent::Leave);
  QApplication::sendEvent(&Widget, &Left);
}

// The type is a parameter because Qt reports the second press of a double click as its own event,
// not as a MouseButtonPress.
void Press(QWidget& Widget, Qt::MouseButton Button, QEvent::Type Type = QEvent::MouseButtonPress,
           Qt::KeyboardModifiers Shift = Qt::NoModifier) {
  const QPointF At(3, 3);
  QMouseEvent Down(Type, At, Widget.mapToGlobal(At), Button, Button, Shift);
  QApplication::sendEvent(&Widget, &Down);
}

using StatusBar = TStatusBarTest;

TEST_F(StatusBar, PanelZeroShowsTheHintOfWhatThePointerRestsOn) {
  const std::pair<const char*, const char*> Hints[] = {
      {"ToolButton1", "Crear un nuevo fichero ZIP"},
      {"ToolButton3", "Abrir un fichero comprimido"},
      {"ToolButton2", "Añadir ficheros a un archivo comprimido"},
      {"ToolButton7", "Extraer ficheros de un archivo comprimido"},
      {"ToolButton5", "Testear un fichero existente"},
      {"pnlName", "Nombre del fichero"},
  };
  for (const auto& [Name, Text] : Hints) {
    QWidget& Widget = *Form.findChild<QWidget*>(Name);
    Hover(Widget);
    EXPECT_EQ(Panel(0).text(), QString::fromUtf8(Text)) << Name;
    Leave(Widget);
    EXPECT_EQ(Panel(0).text(), "") << Name;
  }
  // Neither of these two has a hint of its own, so the panel stays empty even without a leave
  // event in between.
  Hover(Grid());
  Hover(Hint());
  EXPECT_EQ(Panel(0).text(), "");
}

TEST_F(StatusBar, HasItsPanelsAndAHandOverAllOfIt) {
  EXPECT_EQ(Panel(0).width(), 400);
  EXPECT_EQ(Panel(1).text(), QStringLiteral("Corvane · archivos ZIP"));
  EXPECT_GE(Panel(1).geometry().right(), Bar().width() - 30);  // the rest of the bar
  for (QWidget* Part :
       {static_cast<QWidget*>(&Bar()), static_cast<QWidget*>(&Panel(0)), static_cast<QWidget*>(&Panel(1))}) {
    EXPECT_EQ(Part->cursor().shape(), Qt::PointingHandCursor) << Part->objectName().toStdString();
  }
}

// Bases are built in the order listed and destroyed in reverse: the setting is there before the
// window, and is removed after the window is gone. Swapping them would build the window before the
// address is written.
class StatusBarClick : public TConfiguredAddress, public TStatusBarTest {
protected:
  StatusBarClick() : TConfiguredAddress("https://example.org/corvane?from=bar") {}
};

TEST_F(StatusBarClick, AnyButtonAnywhereOpensTheConfiguredPage) {
  Press(Panel(0), Qt::LeftButton);
  Press(Panel(1), Qt::RightButton);
  Press(Panel(0), Qt::RightButton, QEvent::MouseButtonPress, Qt::ShiftModifier);
  Press(Panel(1), Qt::LeftButton, QEvent::MouseButtonDblClick);
  Press(Bar(), Qt::MiddleButton);
  // One entry for each of the five events: the double click is sent alone, without the press that
  // would come before it, and so opens the page once.
  EXPECT_EQ(Dialogs.Shown, QStringList(5, "open: https://example.org/corvane?from=bar"));
}

struct TAddressCase {
  const char* Configured;  // null: not configured
  const char* Opened;      // null: nothing opened
};

class WebPageAddress
    : public TConfiguredAddress,
      public TStatusBarTest,
      public ::testing::WithParamInterface<TAddressCase> {
protected:
  // The parameter is already set when the fixture is constructed, so it can be used this early.
  WebPageAddress() : TConfiguredAddress(GetParam().Configured) {}
};

TEST_P(WebPageAddress, OnlyAWebAddressIsOpened) {
  Press(Panel(0), Qt::LeftButton);
  const char* Opened = GetParam().Opened;
  // Comparing the whole log also proves that a refused address brings up no message.
  EXPECT_EQ(Dialogs.Shown, Opened == nullptr ? QStringList() : QStringList{"open: " + QString::fromUtf8(Opened)});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebPageAddress,
    ::testing::Values(TAddressCase{nullptr, "https://corvane.example/"},
                      TAddressCase{"http://example.org/", "http://example.org/"},
                      TAddressCase{"  HTTPS://Example.org/a ", "https://example.org/a"},
                      TAddressCase{"", nullptr}, TAddressCase{"file:///etc/passwd", nullptr},
                      TAddressCase{"/usr/bin/xterm", nullptr}, TAddressCase{"javascript:alert(1)", nullptr},
                      TAddressCase{"ftp://example.org/", nullptr}, TAddressCase{"http:/no-host", nullptr},
                      TAddressCase{"https://exa mple.org/", nullptr}));

}  // namespace
}  // namespace corvane
