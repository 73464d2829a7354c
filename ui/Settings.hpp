// The program's settings: one file for each user, in their configuration folder.
#pragma once

#include <memory>

#include <QSettings>

namespace corvane {

std::unique_ptr<QSettings> ProgramSettings();

}  // namespace corvane
