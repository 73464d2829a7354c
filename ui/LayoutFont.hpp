// The window layout's font: Tahoma, 8 point (11 pixels high).
#pragma once

#include <QFont>

namespace corvane {

// Tahoma, registered from Debian's Wine fonts when the system offers none of that name, so the
// layout's widths fit their texts; otherwise the nearest sans serif.
QFont LayoutFont();

}  // namespace corvane
