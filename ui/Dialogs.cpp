/*
 * Maps answers and choices to their button captions, and settles the order of the answers and what
 * closing a box means.
 */
#include "ui/Dialogs.hpp"

namespace corvane {

namespace {

// AnswerList walks this array, so its order is the button order: anCancel | anYes gives anYes,
// then anCancel. An answer missing here would not reach the list even when its flag is set.
constexpr TAnswer AllAnswers[] = {anYes, anNo, anYesToAll, anNoToAll, anCancel};

}  // namespace

QString AnswerCaption(TAnswer Answer) {
  switch (Answer) {
    case anYes: return QStringLiteral("Sí");
    case anNo: return QStringLiteral("No");
    case anYesToAll: return QStringLiteral("Sí a todo");
    case anNoToAll: return QStringLiteral("No a todo");
    case anCancel: break;
  }
  return QStringLiteral("Cancelar");
}

QList<TAnswer> AnswerList(TAnswers Answers) {
  QList<TAnswer> List;
  for (const TAnswer Answer : AllAnswers) {
    if (Answers.testFlag(Answer)) List << Answer;
  }
  return List;
}

QString ExistingCaption(TExistingChoice Choice) {
  switch (Choice) {
    case ecReplace: return QStringLiteral("Reemplazar");
    case ecKeepBoth: return QStringLiteral("Mantener ambos");
    case ecSkip: return QStringLiteral("Omitir");
    case ecCancel: break;
  }
  return QStringLiteral("Cancelar");
}

TAnswer EscapeAnswer(TAnswers Answers) { return Answers.testFlag(anCancel) ? anCancel : anNo; }

}  // namespace corvane
