#include "ui/Settings.hpp"

namespace corvane {

// The same file on every system, so that a test can put it elsewhere with QSettings::setPath.
std::unique_ptr<QSettings> ProgramSettings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Corvane"),
                                     QStringLiteral("Corvane"));
}

}  // namespace corvane
