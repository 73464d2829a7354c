/*
 * Runs a program to its end with its standard output and error sent to files in a scratch folder,
 * then reads both back into the result with the exit code. Files instead of pipes let the child
 * write any amount while the parent just waits, as there is no pipe buffer to fill up.
 */
#include "tests/support/Process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>

#include "tests/support/Files.hpp"
#include "tests/support/TempFolder.hpp"

extern char** environ;

namespace corvane::test {

namespace {

class TSpawnActions {
public:
  TSpawnActions() { posix_spawn_file_actions_init(&FActions); }
  ~TSpawnActions() { posix_spawn_file_actions_destroy(&FActions); }
  TSpawnActions(const TSpawnActions&) = delete;
  TSpawnActions& operator=(const TSpawnActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &FActions; }

private:
  posix_spawn_file_actions_t FActions;
};

// The tools' messages, and the names they print, in one locale whatever the machine's.
void UseUtf8Locale() {
  // The static makes setenv run at the first call only; it has to come before the spawn, which
  // hands environ to the child.
  static const bool Done = [] { return ::setenv("LC_ALL", "C.UTF-8", 1) == 0; }();
  (void)Done;
}

}  // namespace

TProcessResult RunProcess(const std::vector<std::string>& Argv, const TProcessOptions& Options) {
  UseUtf8Locale();
  // Removed with both output files on return, so they must be read before that.
  const TTempFolder Capture;
  const std::string OutPath = Capture.Path("out").string();
  const std::string ErrPath = Capture.Path("err").string();
  TSpawnActions Actions;
  const std::string Stdin = Options.StdinFile.empty() ? "/dev/null" : Options.StdinFile.string();
  posix_spawn_file_actions_addopen(Actions.Get(), 0, Stdin.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(Actions.Get(), 1, OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(Actions.Get(), 2, ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!Options.WorkingDir.empty()) {
    posix_spawn_file_actions_addchdir_np(Actions.Get(), Options.WorkingDir.c_str());
  }

  std::vector<char*> Args;
  for (const std::string& Arg : Argv) Args.push_back(const_cast<char*>(Arg.c_str()));
  // posix_spawnp finds the end of the arguments by this null; the other pointers borrow Argv's
  // strings, which outlive the call.
  Args.push_back(nullptr);
  pid_t Child = 0;
  TProcessResult Result;
  Result.Argv = Argv;
  if (posix_spawnp(&Child, Args[0], Actions.Get(), nullptr, Args.data(), environ) != 0) {
    Result.ExitCode = 127;
    Result.Err = "cannot start " + Argv[0];
    return Result;
  }
  int Status = 0;
  while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by SIGKILL, 9, gives 137.
  Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  Result.Out = ReadFile(OutPath);
  Result.Err = ReadFile(ErrPath);
  return Result;
}

std::string Describe(const TProcessResult& Result) {
  std::string Text = "$";
  for (const std::string& Arg : Result.Argv) Text += " " + Arg;
  Text += "\nexit " + std::to_string(Result.ExitCode) + "\nstdout:\n" + Result.Out.substr(0, 4000) +
          "\nstderr:\n" + Result.Err.substr(0, 4000);
  return Text;
}

bool HasTool(const std::string& Name) {
  // Name arrives as $1, so the shell does not parse it as code; the second "sh" fills $0.
  return RunProcess({"sh", "-c", "command -v \"$1\"", "sh", Name}).ExitCode == 0;
}

}  // namespace corvane::test
