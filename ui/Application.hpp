// What the start-up block sets on the application besides its style and title.
#pragma once

namespace corvane {

// Whether the task bar button belongs to the main window and shows its caption and icon. On Qt
// every parentless window has its own button with its own caption and icon, which is what true
// asks for; false, a button of the application's own, has no Qt counterpart.
inline void SetMainFormOnTaskBar(bool) {}

}  // namespace corvane
