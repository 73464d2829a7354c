#include "platform/Terminal.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

namespace corvane {

namespace {

// The terminal's own device, where a prompt goes even when standard output is redirected.
class TTerminal {
public:
  TTerminal() : FHandle(::open("/dev/tty", O_RDWR | O_CLOEXEC)) {}
  ~TTerminal() {
    if (FHandle >= 0) ::close(FHandle);
  }
  TTerminal(const TTerminal&) = delete;
  TTerminal& operator=(const TTerminal&) = delete;

  int Handle() const { return FHandle; }
  void Write(const std::string& Text) const {
    for (size_t Done = 0; Done < Text.size();) {
      const ssize_t Wrote = ::write(FHandle, Text.data() + Done, Text.size() - Done);
      if (Wrote <= 0) return;  // a prompt lost is no reason to fail
      Done += static_cast<size_t>(Wrote);
    }
  }

private:
  int FHandle;
};

// Echo off while it lives, then as it was.
class TEchoOff {
public:
  explicit TEchoOff(int Handle) : FHandle(Handle), FSaved(::tcgetattr(Handle, &FOld) == 0) {
    if (!FSaved) return;
    termios Quiet = FOld;
    Quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(Handle, TCSAFLUSH, &Quiet);
  }
  ~TEchoOff() {
    if (FSaved) ::tcsetattr(FHandle, TCSAFLUSH, &FOld);
  }
  TEchoOff(const TEchoOff&) = delete;
  TEchoOff& operator=(const TEchoOff&) = delete;

private:
  int FHandle;
  termios FOld{};
  bool FSaved;
};

}  // namespace

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

namespace {

// The answer to Prompt, read up to its line end, echoed or not.
bool ReadAnswer(const std::string& Prompt, std::string& Line, bool Secret) {
  if (!StandardInputIsTerminal()) return false;
  const TTerminal Terminal;
  if (Terminal.Handle() < 0) return false;
  Terminal.Write(Prompt);
  std::string Read;
  bool Ended = false;
  {
    std::optional<TEchoOff> Quiet;
    if (Secret) Quiet.emplace(Terminal.Handle());
    for (char C = 0; !Ended;) {
      if (::read(Terminal.Handle(), &C, 1) != 1) break;
      Ended = C == '\n';
      if (!Ended) Read += C;
    }
  }
  if (Secret) Terminal.Write("\n");
  if (!Ended) return false;
  Line.swap(Read);
  return true;
}

}  // namespace

bool ReadSecretLine(const std::string& Prompt, std::string& Line) { return ReadAnswer(Prompt, Line, true); }

bool AskLine(const std::string& Prompt, std::string& Line) { return ReadAnswer(Prompt, Line, false); }

}  // namespace corvane
