// One function per command; each returns the exit status and raises on failure.
#pragma once

#include "app/cli/CommandLine.hpp"

namespace corvane {

enum TExitStatus { esSuccess = 0, esFailure = 1, esUsage = 2 };

TExitStatus ListArchive(const TCommandLine& Line);
TExitStatus TestArchive(const TCommandLine& Line);
TExitStatus ExtractArchive(const TCommandLine& Line);
TExitStatus CreateArchive(const TCommandLine& Line);
TExitStatus AddToArchive(const TCommandLine& Line);
TExitStatus RepairArchive(const TCommandLine& Line);
TExitStatus DeleteEntries(const TCommandLine& Line);
TExitStatus PrintEntries(const TCommandLine& Line);

}  // namespace corvane
