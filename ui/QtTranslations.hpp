// Qt's own texts (standard buttons, the file dialogs, the progress dialog's parts) in Spanish,
// like the window's own.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace corvane {

// Where Qt keeps its translations on this system.
QString QtTranslationsFolder();

// Installs Qt's Spanish catalogue from Folder into Application, which owns it from then on;
// whether it was there. Without it Qt's texts stay as Qt ships them.
bool InstallQtTranslations(QCoreApplication& Application, const QString& Folder = QtTranslationsFolder());

}  // namespace corvane
