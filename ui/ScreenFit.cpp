/*
 * Fits a window and its entry list to a screen's free area by clamping.
 */
#include "ui/ScreenFit.hpp"

#include <algorithm>

namespace corvane {

QRect FittedFrame(const QRect& Frame, const QRect& Available) {
  QRect Fitted(Frame.topLeft(), Frame.size().boundedTo(Available.size()));
  // QRect::right() is left + width - 1, hence the + 1; shrinking first keeps the bounds ordered.
  Fitted.moveLeft(std::clamp(Fitted.left(), Available.left(), Available.right() + 1 - Fitted.width()));
  Fitted.moveTop(std::clamp(Fitted.top(), Available.top(), Available.bottom() + 1 - Fitted.height()));
  return Fitted;
}

int ListMinimumWidth(int Wanted, int AvailableWidth, int Chrome) {
  return std::clamp(AvailableWidth - Chrome, 0, Wanted);
}

}  // namespace corvane
