#include "ui/LayoutFont.hpp"

#include <QFile>
#include <QFontDatabase>

namespace corvane {

namespace {

const QString Tahoma = QStringLiteral("Tahoma");

// Debian's fonts-wine puts its Tahoma here without telling fontconfig about it. Its bold face
// draws hardly heavier than the regular one, so bold is left to Qt to make from the regular.
const QString WineTahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");

void RegisterTahoma() {
  if (!QFontDatabase::hasFamily(Tahoma) && QFile::exists(WineTahoma)) {
    QFontDatabase::addApplicationFont(WineTahoma);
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
