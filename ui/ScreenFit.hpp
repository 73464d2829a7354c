// The window within its screen: never larger than the screen's free area, wherever its size came
// from (the layout, the last run, a scale factor).
#pragma once

#include <QRect>

namespace corvane {

// Frame, a window's outer geometry, as large as it was up to the whole of Available and moved
// inside Available where it stood out.
QRect FittedFrame(const QRect& Frame, const QRect& Available);

// The narrowest the entry list may be: Wanted, or less on a screen whose free width, less Chrome
// (what the window adds around the list, its frame included), has not that much room.
int ListMinimumWidth(int Wanted, int AvailableWidth, int Chrome);

}  // namespace corvane
