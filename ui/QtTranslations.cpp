/*
 * Loads Qt's Spanish catalogue and hands it to the application, or reports false and installs
 * nothing.
 */
#include "ui/QtTranslations.hpp"

#include <memory>

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace corvane {

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallQtTranslations(QCoreApplication& Application, const QString& Folder) {
  auto Translator = std::make_unique<QTranslator>();
  // Spanish whatever the user's locale: the window speaks nothing else.
  if (!Translator->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"), Folder)) {
    return false;
  }
  Application.installTranslator(Translator.get());
  // installTranslator takes no ownership; the parent deletes the translator. Until this point the
  // unique_ptr does, as on the failed load above.
  Translator.release()->setParent(&Application);
  return true;
}

}  // namespace corvane
