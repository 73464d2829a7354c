// corvane-zip: the archive engine on the command line.
#include <malloc.h>

#include <exception>
#include <string>
#include <vector>

#include "app/cli/CommandLine.hpp"
#include "app/cli/CommandTable.hpp"
#include "app/cli/Console.hpp"
#include "app/cli/Usage.hpp"

namespace corvane {

namespace {

TExitStatus Run(const TCommandLine& Line) {
  if (Line.Help) {
    WriteOut(UsageText());
    return esSuccess;
  }
  if (Line.Version) {
    WriteOut("corvane-zip " CORVANE_VERSION "\n");
    return esSuccess;
  }
  return Line.Command->Run(Line);
}

TExitStatus RunGuarded(const std::vector<std::string>& Args) {
  try {
    return Run(ParseCommandLine(Args));
  } catch (const EUsageError& Error) {
    WriteError(Error.Message() + "; try 'corvane-zip --help'");
    return esUsage;
  } catch (const Exception& Error) {
    WriteError(Error.Message());
  } catch (const std::exception& Error) {
    WriteError(Error.what());
  }
  return esFailure;
}

}  // namespace

}  // namespace corvane

int main(int argc, char** argv) {
  using namespace corvane;
  // Blocks of data in flight are taken and given back all the time: kept in the heap rather than
  // mapped afresh each time, their pages are not faulted in again and again.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  TExitStatus Status = RunGuarded(std::vector<std::string>(argv + 1, argv + argc));
  if (!FlushOut()) {
    WriteError("Cannot write to standard output");
    Status = esFailure;
  }
  return Status;
}
