// The program's one setting: the web page that a click on the status bar opens.
#pragma once

#include <optional>

#include <QString>
#include <QUrl>

namespace corvane {

// Where the address is kept: key WebPageAddress of the user's Corvane/Corvane.ini.
extern const QString WebPageAddressKey;
extern const QString DefaultWebPageAddress;

// The configured address, or the built-in one when none is configured. Only an http or https
// address with a host is given: the shell would hand anything else, a local program or a
// file, to whatever opens it.
std::optional<QUrl> WebPageAddress();

}  // namespace corvane
