/*
 * Reads the web page address from the settings and gives it out only when it passes the checks on
 * form, scheme and host.
 */
#include "ui/WebPage.hpp"

#include "ui/Settings.hpp"

namespace corvane {

const QString WebPageAddressKey = QStringLiteral("WebPageAddress");
const QString DefaultWebPageAddress = QStringLiteral("https://corvane.example/");

std::optional<QUrl> WebPageAddress() {
  // The default replaces a missing key only; a blank value has no scheme and gives nullopt.
  const QUrl Address(ProgramSettings()->value(WebPageAddressKey, DefaultWebPageAddress).toString().trimmed(),
                     QUrl::StrictMode);
  const bool Web = Address.scheme() == QLatin1String("http") || Address.scheme() == QLatin1String("https");
  if (!Address.isValid() || !Web || Address.host().isEmpty()) {
    return std::nullopt;
  }
  return Address;
}

}  // namespace corvane
