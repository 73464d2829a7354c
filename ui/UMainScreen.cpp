// The window within its screen's free area: at a scale factor the layout's 652 pixels can be more
// than a whole screen.
#include <QLayout>
#include <QScreen>

#include "ui/ScreenFit.hpp"
#include "ui/StringGrid.hpp"
#include "ui/UMain.hpp"

namespace corvane {

void TForm3::FitScreen() {
  const QScreen* Screen = screen();
  if (Screen == nullptr) {
    return;
  }
  const QRect Available = Screen->availableGeometry();
  const QRect Frame = frameGeometry();
  // The list fills the client area's width: only the frame is around it.
  StringGrid1->setMinimumWidth(ListMinimumWidth(FListMinimumWidth, Available.width(), Frame.width() - width()));
  layout()->activate();
  const QRect Fitted = FittedFrame(Frame, Available);
  if (Fitted != Frame) {
    resize(Fitted.size() - (Frame.size() - size()));
    move(Fitted.topLeft());
  }
}

}  // namespace corvane
