#include "ui/LayoutFont.hpp"

#include <QFile>
#include <QFontDatabase>

namespace corvane {

namespace {

const QString Tahoma = QStringLiteral("Tahoma");

// Debian's fonts-wine puts its Tahoma here without telling fontconfig about it.
const char* const WineTahomaFiles[] = {"/usr/share/wine/fonts/tahoma.ttf",
                                       "/usr/share/wine/fonts/tahomabd.ttf"};

void RegisterTahoma() {
  if (QFontDatabase::hasFamily(Tahoma)) {
    return;
  }
  for (const char* File : WineTahomaFiles) {
    if (QFile::exists(QString::fromLatin1(File))) {
      QFontDatabase::addApplicationFont(QString::fromLatin1(File));
    }
  }
}

}  // namespace

QFont LayoutFont() {
  RegisterTahoma();
  QFont Font;
  Font.setFamilies({Tahoma, QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
  Font.setStyleHint(QFont::SansSerif);
  Font.setPixelSize(11);
  return Font;
}

}  // namespace corvane
