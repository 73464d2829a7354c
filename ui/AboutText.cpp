#include "ui/AboutText.hpp"

#include <zlib.h>

namespace corvane {

QString AboutText() {
  return QStringLiteral("Corvane %1\nArchivos ZIP: crearlos, verlos, extraerlos y probarlos.\n\n"
                        "Distribuido bajo la licencia MIT.\nzlib %2")
      .arg(QStringLiteral(CORVANE_VERSION), QString::fromLatin1(zlibVersion()));
}

}  // namespace corvane
