// The visual styles compiled into the program: Qt style sheets under the resource type STYLE
// (:/STYLE/NAME), each declaring its display name in its first line as /* Style: NAME */.
#pragma once

#include <QString>

#include "ui/Dialogs.hpp"

namespace corvane {

// Applies the style of that display name to the application, so every window and dialog is
// drawn in it. When there is none, the look stays as it was and, with ShowErrorDialog, an error
// message says so through Dialogs.
bool TrySetStyle(const QString& Name, bool ShowErrorDialog, TDialogs& Dialogs);

}  // namespace corvane
