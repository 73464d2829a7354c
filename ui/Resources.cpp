#include "ui/Resources.hpp"

#include <QtGlobal>

// Q_INIT_RESOURCE must name the resource outside any namespace.
static void InitCorvaneResources() { Q_INIT_RESOURCE(corvane); }

namespace corvane {

void InitResources() { InitCorvaneResources(); }

}  // namespace corvane
