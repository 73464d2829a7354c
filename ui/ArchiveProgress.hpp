// An archive object's progress reports passed on to the long work that drives it.
#pragma once

#include "archive/ZipFile.hpp"
#include "ui/ProgressRun.hpp"

namespace corvane {

// While it lives, Zip reports to Progress, and a cancel there stops Zip's call with EZipAborted.
class TArchiveProgress {
public:
  TArchiveProgress(TZipFile& Zip, TWorkProgress& Progress);
  ~TArchiveProgress();
  TArchiveProgress(const TArchiveProgress&) = delete;
  TArchiveProgress& operator=(const TArchiveProgress&) = delete;

private:
  TZipFile& FZip;
};

}  // namespace corvane
