// The compiled-in resources (layout images, icon, styles) live in a static library, so nothing
// would pull them into the program unless asked.
#pragma once

namespace corvane {

// May be called any number of times.
void InitResources();

}  // namespace corvane
