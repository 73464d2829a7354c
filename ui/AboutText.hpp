// What the about box says of the program.
#pragma once

#include <QString>

namespace corvane {

inline const QString AboutTitle = QStringLiteral("Acerca de Corvane");

// The program and its version, its licence, and the zlib it runs with.
QString AboutText();

}  // namespace corvane
