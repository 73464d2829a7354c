// What the about box says of the program.
#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

inline const QString AboutTitle = QStringLiteral("Acerca de Corvane");

// The libraries the program is built on, "NAME VERSION" each, as the build found them.
QStringList BuiltOnLibraries();

// The program and its version, its licence, and the libraries it is built on.
QString AboutText();

}  // namespace corvane
