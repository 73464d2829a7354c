/*
 * Stores a copy of each progress report before comparing the list's length with the chosen number,
 * so the first report counts as 1 and 0 never matches.
 */
#include "tests/progress/ProgressRecorder.hpp"

#include "platform/Text.hpp"

namespace corvane::test {

void PrintTo(const TReport& Report, std::ostream* Out) {
  *Out << '{' << Utf16ToUtf8(Report.FileName) << ", " << Report.Done << ", " << Report.Total << '}';
}

void TProgressRecorder::Attach(TZipFile& Zip) {
  Zip.SetOnProgress([this](const TZipProgress& Progress) {
    FReports.push_back({std::u16string(Progress.FileName), Progress.Done, Progress.Total});
    return FReports.size() == FStopAt ? paAbort : paContinue;
  });
}

}  // namespace corvane::test
