#include "ui/WebPage.hpp"

#include <QSettings>

namespace corvane {

const QString WebPageAddressKey = QStringLiteral("WebPageAddress");
const QString DefaultWebPageAddress = QStringLiteral("https://corvane.example/");

std::optional<QUrl> WebPageAddress() {
  const QSettings Settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Corvane"),
                           QStringLiteral("Corvane"));
  const QUrl Address(Settings.value(WebPageAddressKey, DefaultWebPageAddress).toString().trimmed(),
                     QUrl::StrictMode);
  const bool Web = Address.scheme() == QLatin1String("http") || Address.scheme() == QLatin1String("https");
  if (!Address.isValid() || !Web || Address.host().isEmpty()) {
    return std::nullopt;
  }
  return Address;
}

}  // namespace corvane
