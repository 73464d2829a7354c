/*
 * Completes an error message's punctuation before it is shown.
 */
#include "ui/ErrorReport.hpp"

namespace corvane {

QString ErrorReportText(const QString& Message) {
  // The empty test comes first because back() needs a character.
  if (!Message.isEmpty() && Message.back() > u'.') {
    return Message + u'.';
  }
  return Message;
}

}  // namespace corvane
