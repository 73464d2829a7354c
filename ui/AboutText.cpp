/*
 * Fills a fixed Spanish template with the version and the library list, which the build supplies
 * as one string separated by "|".
 */
#include "ui/AboutText.hpp"

namespace corvane {

QStringList BuiltOnLibraries() { return QStringLiteral(CORVANE_BUILT_ON).split(u'|', Qt::SkipEmptyParts); }

QString AboutText() {
  // Passing both values to one arg call replaces them in a single pass, so a "%2" inside the first
  // is left alone.
  return QStringLiteral(
             "Corvane %1\nArchivos ZIP: crearlos, verlos, extraerlos y probarlos.\n\n"
             "Distribuido bajo la licencia MIT.\n\nBibliotecas:\n%2")
      .arg(QStringLiteral(CORVANE_VERSION), BuiltOnLibraries().join(u'\n'));
}

}  // namespace corvane
