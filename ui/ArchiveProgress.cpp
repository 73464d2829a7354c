/*
 * Turns each progress report of a zip object into a continue or abort answer, taken from the
 * work's own Report.
 */
#include "ui/ArchiveProgress.hpp"

namespace corvane {

TArchiveProgress::TArchiveProgress(TZipFile& Zip, TWorkProgress& Progress) : FZip(Zip) {
  FZip.SetOnProgress([&Progress](const TZipProgress& Report) {
    return Progress.Report(Report) ? paContinue : paAbort;
  });
}

// The callback holds a reference to Progress, so it must go before Progress does; Zip has to
// outlive this object.
TArchiveProgress::~TArchiveProgress() { FZip.SetOnProgress(nullptr); }

}  // namespace corvane
