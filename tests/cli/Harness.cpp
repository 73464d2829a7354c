/*
 * Runs programs for the tests, and writes, reads and compares the files they work on. RunTool puts
 * the tool's path before the arguments and hands over to RunProcess, which sends the child's
 * output to files in a scratch folder and reads them back once the child has ended, so no full
 * pipe can stall it. A program that cannot be started is reported in the result, while ReadFile
 * and WriteFile throw. The runs share the test process's environment, where LC_ALL is set once
 * before the first child starts.
 */
#include "tests/cli/Harness.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace corvane::test {

namespace fs = std::filesystem;

// mkdtemp replaces the X's in place, so it needs a writable string, and the path is kept only once
// the folder exists.
TTempDir::TTempDir() {
  std::string Template = (fs::temp_directory_path() / "corvane-test-XXXXXX").string();
  if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  FPath = Template;
}

TTempDir::~TTempDir() {
  // With the error code, a failed removal is ignored; an exception leaving a destructor would end
  // the test program.
  std::error_code Error;
  fs::remove_all(FPath, Error);
}

namespace {

// Frees the actions on every way out of RunProcess, the early return included. A copy would free
// them twice.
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

void UseUtf8Locale() {
  // A static local is initialised once even when several threads arrive together, so later runs
  // leave the environment alone.
  static const bool Done = [] { return ::setenv("LC_ALL", "C.UTF-8", 1) == 0; }();
  (void)Done;
}

}  // namespace

TProcessResult RunProcess(const std::vector<std::string>& Argv, const TProcessOptions& Options) {
  UseUtf8Locale();
  const TTempDir Capture;
  const std::string OutPath = Capture / "out";
  const std::string ErrPath = Capture / "err";
  TSpawnActions Actions;
  const std::string Stdin = Options.StdinFile.empty() ? "/dev/null" : Options.StdinFile;
  posix_spawn_file_actions_addopen(Actions.Get(), 0, Stdin.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(Actions.Get(), 1, OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(Actions.Get(), 2, ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The child carries out the actions in the order they were added, so a relative StdinFile is
  // opened from the test's own folder, before this change of folder.
  if (!Options.WorkingDir.empty()) {
    posix_spawn_file_actions_addchdir_np(Actions.Get(), Options.WorkingDir.c_str());
  }

  std::vector<char*> Args;
  // The pointers borrow from Argv, which outlives the call. Argv must name at least the program.
  for (const std::string& Arg : Argv) Args.push_back(const_cast<char*>(Arg.c_str()));
  Args.push_back(nullptr);
  pid_t Child = 0;
  TProcessResult Result;
  if (posix_spawnp(&Child, Args[0], Actions.Get(), nullptr, Args.data(), environ) != 0) {
    Result.ExitCode = 127;
    Result.Err = "cannot start " + Argv[0];
    return Result;
  }
  int Status = 0;
  // A signal can interrupt the wait; without the retry, Status would still be 0 and read as
  // success.
  while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by signal 9 gives 128 + 9 = 137.
  Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  Result.Out = ReadFile(OutPath);
  Result.Err = ReadFile(ErrPath);
  return Result;
}

TProcessResult RunTool(const std::vector<std::string>& Args, const TProcessOptions& Options) {
  std::vector<std::string> Argv{CORVANE_ZIP_PATH};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  return RunProcess(Argv, Options);
}

std::string Describe(const std::vector<std::string>& Argv, const TProcessResult& Result) {
  std::string Text = "$";
  for (const std::string& Arg : Argv) Text += " " + Arg;
  Text += "\nexit " + std::to_string(Result.ExitCode) + "\nstdout:\n" + Result.Out.substr(0, 4000) +
          "\nstderr:\n" + Result.Err.substr(0, 4000);
  return Text;
}

std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + Path);
  std::ostringstream Content;
  Content << In.rdbuf();
  return Content.str();
}

void WriteFile(const std::string& Path, const std::string& Content) {
  fs::create_directories(fs::path(Path).parent_path());
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(Content.data(), static_cast<std::streamsize>(Content.size()));
  if (!Out) throw std::runtime_error("cannot write " + Path);
}

void MakeFolder(const std::string& Path) { fs::create_directories(Path); }

bool Exists(const std::string& Path) {
  std::error_code Error;
  // symlink_status does not follow links, so a dangling link counts as existing; an error counts
  // as absent.
  return fs::exists(fs::symlink_status(Path, Error));
}

std::vector<std::string> TreeListing(const std::string& Root) {
  std::vector<std::string> Listing;
  for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Root)) {
    std::string Relative = fs::relative(Entry.path(), Root).string();
    if (Entry.is_directory()) Relative += "/";
    Listing.push_back(Relative);
  }
  // The iterator's order is unspecified, and TreeDifference compares the listings position by
  // position.
  std::sort(Listing.begin(), Listing.end());
  return Listing;
}

std::string TreeDifference(const std::string& Expected, const std::string& Actual) {
  const std::vector<std::string> Want = TreeListing(Expected);
  const std::vector<std::string> Got = TreeListing(Actual);
  if (Want != Got) {
    std::string Text = "the trees differ; expected:";
    for (const std::string& Name : Want) Text += " " + Name;
    Text += "\nfound:";
    for (const std::string& Name : Got) Text += " " + Name;
    return Text;
  }
  // The listings are equal here, so each name is present in both trees.
  for (const std::string& Name : Want) {
    if (Name.back() == '/') continue;
    if (ReadFile(Expected + "/" + Name) != ReadFile(Actual + "/" + Name)) return Name + " differs";
  }
  return {};
}

std::string MixedData(size_t Size, uint32_t Seed) {
  static const char* const Words[] = {"archive", "entry", "deflate", "folder", "name", "stream",
                                      "header", "central", "record", "the", "of", "and", "data"};
  // xorshift never leaves zero, so the lowest bit is forced on. An even seed therefore gives the
  // same data as the next odd one: 2 and 3 both start from 3.
  uint32_t State = Seed | 1;
  const auto Next = [&State] {  // xorshift32
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    return State;
  };
  std::string Data;
  Data.reserve(Size);
  constexpr size_t Block = 64 * 1024;
  while (Data.size() < Size) {
    // Each block holds one kind of content; 100000 bytes make blocks of 65536 and 34464.
    const size_t End = std::min(Size, Data.size() + Block);
    switch (Next() % 4) {
      case 0:  // text
        while (Data.size() < End) {
          Data += Words[Next() % std::size(Words)];
          Data += Next() % 12 == 0 ? '\n' : ' ';
        }
        break;
      case 1:  // noise
        while (Data.size() < End) Data += static_cast<char>(Next() & 0xFF);
        break;
      case 2:  // runs of one byte
        while (Data.size() < End) Data.append(std::min<size_t>(End - Data.size(), 1 + Next() % 300), static_cast<char>(Next()));
        break;
      default:
        Data.append(End - Data.size(), '\0');
    }
    // Text is added in whole words and may run past End; this cuts it back.
    Data.resize(End);
  }
  return Data;
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  for (size_t Start = 0; Start < Text.size();) {
    const size_t End = Text.find('\n', Start);
    // Without a final newline, End is npos and the count is cut to what is left. "a\n\nb\n" gives
    // "a", "" and "b", with no empty line at the end.
    Result.push_back(Text.substr(Start, End - Start));
    Start = End == std::string::npos ? Text.size() : End + 1;
  }
  return Result;
}

uint32_t Crc32Of(const std::string& Data) {
  // crc32_z takes a size_t, so a long input's length is not narrowed to 32 bits.
  return static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(Data.data()), Data.size()));
}

}  // namespace corvane::test
