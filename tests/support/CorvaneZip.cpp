#include "tests/support/CorvaneZip.hpp"

namespace corvane::test {

TProcessResult RunTool(const std::vector<std::string>& Args, const TProcessOptions& Options) {
  std::vector<std::string> Argv{CORVANE_ZIP_PATH};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  return RunProcess(Argv, Options);
}

}  // namespace corvane::test
