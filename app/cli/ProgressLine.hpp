// A progress indicator of one line on standard error for work that lasts, "corvane-zip:  42% NAME",
// drawn over itself.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "archive/ZipFile.hpp"

namespace corvane {

class TProgressLine {
public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;
  using TWriter = std::function<void(std::string_view Text)>;

  static constexpr std::chrono::milliseconds ShowAfter{1000};
  static constexpr std::chrono::milliseconds RedrawEvery{100};
  static constexpr size_t Width = 79;

  // On standard error, shown only when that is a terminal.
  TProgressLine();
  // Never drawn unless Shown; Write puts text on the terminal. The work starts now by Clock.
  TProgressLine(bool Shown, TWriter Write, TClock Clock);
  ~TProgressLine();  // takes the line off the terminal
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  // Whether the line can be drawn at all: only then is progress worth working out.
  bool Shown() const { return FShown; }

  void Update(const TZipProgress& Progress);
  // Takes the line off the terminal, so that other output begins on a line of its own.
  void Clear();
  // For an archive object's progress, empty when the line is never shown, so that the work does
  // not report at all; this must outlive its use.
  TZipProgressEvent Handler();

private:
  bool FShown;
  TWriter FWrite;
  TClock FClock;
  std::chrono::steady_clock::time_point FStart;
  std::chrono::steady_clock::time_point FDrawn{};
  std::string FLine;    // on the terminal
  size_t FColumns = 0;  // of FLine
};

}  // namespace corvane
