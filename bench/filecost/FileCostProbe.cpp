// What the file system charges per small file extracted: each step extraction takes, added one at
// a time, and threads writing into one folder against a folder each. Usage:
// filecost_probe FOLDER [FILES] (FOLDER is emptied of what the probe made).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The text is shorter than the array and zeros fill the rest; writes use sizeof Content, so each
// file is 120 bytes long.
const char Content[120] = "a small file of the kind the many-file corpus holds";

// The order carries meaning: WriteOne compares with >=, so a later value takes in the mode and
// time steps before it. stWalk builds on stRename, while stUnnamed replaces the temporary name.
// StepNames is indexed by these values and must keep the same order.
enum TSteps { stCreate, stMode, stTime, stRename, stUnnamed, stWalk };
const char* const StepNames[] = {"create, write, close",
                                 "  + fchmod",
                                 "  + futimens",
                                 "  + temporary name and renameat",
                                 "  unnamed (O_TMPFILE) and linkat instead",
                                 "  + walk to the folder from the root, two steps"};

// Ends the whole process from whichever thread fails. perror reads errno, so nothing may run
// between the tested call and this one.
void Check(bool Good, const char* What) {
  if (!Good) {
    std::perror(What);
    std::exit(1);
  }
}

void WriteOne(int Folder, const std::string& Name, TSteps Steps) {
  // UTIME_OMIT leaves the access time alone; only the modification time is set, to a fixed value.
  const timespec Times[2] = {{0, UTIME_OMIT}, {1797869078, 0}};
  int File;
  std::string Temporary = "." + Name + ".tmp";
  if (Steps == stUnnamed) {
    File = ::openat(Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  } else {
    // stUnnamed took the other branch, so >= here picks out stRename and stWalk. O_EXCL fails on
    // an existing name, which is why Run starts from an emptied folder.
    File = ::openat(Folder, (Steps >= stRename ? Temporary : Name).c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  Check(File >= 0, "openat");
  Check(::write(File, Content, sizeof Content) == sizeof Content, "write");
  // The umask can narrow the mode given to openat; fchmod is not subject to it.
  if (Steps >= stMode) Check(::fchmod(File, 0644) == 0, "fchmod");
  if (Steps >= stTime) Check(::futimens(File, Times) == 0, "futimens");
  if (Steps == stUnnamed) {
    // The file has no name yet, so it is linked through its descriptor's entry in /proc, which
    // AT_SYMLINK_FOLLOW resolves to the file itself. This must come before the close, which would
    // discard it.
    const std::string Proc = "/proc/self/fd/" + std::to_string(File);
    Check(::linkat(AT_FDCWD, Proc.c_str(), Folder, Name.c_str(), AT_SYMLINK_FOLLOW) == 0, "linkat");
  }
  Check(::close(File) == 0, "close");
  if (Steps == stRename || Steps == stWalk) {
    Check(::renameat(Folder, Temporary.c_str(), Folder, Name.c_str()) == 0, "renameat");
  }
}

// Microseconds per file for Count files of Steps written by Threads threads, in one folder or in
// a folder each.
double Run(const fs::path& Root, int Count, TSteps Steps, int Threads, bool Apart) {
  fs::remove_all(Root / "probe");
  for (int T = 0; T < Threads; ++T) fs::create_directories(Root / "probe" / (Apart ? std::to_string(T) : "0") / "d");
  ::sync();
  // Timed only after the sync, so that writeback left from earlier runs weighs less on this one.
  const auto Start = std::chrono::steady_clock::now();
  std::vector<std::thread> Workers;
  for (int T = 0; T < Threads; ++T) {
    // T is captured by value because the loop changes it while threads run; the rest outlives them
    // through the joins.
    Workers.emplace_back([&, T] {
      const fs::path Base = Root / "probe" / (Apart ? std::to_string(T) : "0");
      int Folder = ::open((Base / "d").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      // Threads take interleaved numbers: with 10 files and 4 threads, thread 1 writes 1, 5 and 9,
      // so names never clash in a shared folder.
      for (int I = T; I < Count; I += Threads) {
        if (Steps == stWalk) {
          const int Top = ::open(Base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
          const int Step = ::openat(Top, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          WriteOne(Step, "f" + std::to_string(I), Steps);
          ::close(Step);
          ::close(Top);
        } else {
          WriteOne(Folder, "f" + std::to_string(I), Steps);
        }
      }
      ::close(Folder);
    });
  }
  for (std::thread& Worker : Workers) Worker.join();
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  fs::remove_all(Root / "probe");
  // Wall time over all files, not per thread: 0.5 seconds for 20000 files gives 25.
  return Seconds * 1e6 / Count;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [FILES]\n", Argv[0]);
    return 2;
  }
  const fs::path Root = Argv[1];
  const int Count = Argc > 2 ? std::atoi(Argv[2]) : 20000;
  std::printf("%d files of %zu bytes, one thread, microseconds per file (median of 3)\n", Count, sizeof Content);
  auto Median = [&](TSteps Steps, int Threads, bool Apart) {
    std::vector<double> Runs;
    for (int R = 0; R < 3; ++R) Runs.push_back(Run(Root, Count, Steps, Threads, Apart));
    std::sort(Runs.begin(), Runs.end());
    return Runs[1];
  };
  // A step's cost is the difference between rows, but the walk row compares with the rename row,
  // not the unnamed one above it.
  for (const TSteps Steps : {stCreate, stMode, stTime, stRename, stUnnamed, stWalk}) {
    std::printf("%-50s %7.2f\n", StepNames[Steps], Median(Steps, 1, false));
  }
  const int Cores = static_cast<int>(std::thread::hardware_concurrency());
  std::printf("\nwith temporary name and rename, microseconds of wall time per file\n");
  // With one thread both columns use the same folder layout, so their difference shows the noise.
  for (const int Threads : {1, 4, Cores}) {
    std::printf("%2d threads: one folder %7.2f, a folder each %7.2f\n", Threads,
                Median(stRename, Threads, false), Median(stRename, Threads, true));
  }
}
