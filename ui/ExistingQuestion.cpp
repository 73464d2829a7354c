/*
 * Turns the groups being added into batches by what the user wants done with entries of the same
 * names. A first pass counts the items of each group that meet an entry; a second takes the groups
 * in order, asks where that count is not zero and no answer for all stands yet, and moves the
 * items into a batch of the answer's mode.
 */
#include "ui/ExistingQuestion.hpp"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "platform/Paths.hpp"

namespace corvane {

namespace {

void Append(std::vector<TAddBatch>& Batches, std::optional<TAddExisting> Existing, std::vector<TAddItem>& Items) {
  // Without a mode the items join the last batch whatever its mode. Only that last batch is looked
  // at, which keeps the order: the answers replace, keep both, replace give three batches.
  if (Batches.empty() || (Existing && Batches.back().Existing != *Existing)) {
    Batches.push_back({Existing.value_or(aeKeepBoth), {}});
  }
  std::vector<TAddItem>& To = Batches.back().Items;
  To.insert(To.end(), std::make_move_iterator(Items.begin()), std::make_move_iterator(Items.end()));
}

}  // namespace

QString ExistingQuestion(const TAddGroup& Group, size_t Met) {
  const QString Name = QString::fromStdU16String(ExtractFileName(Group.Path));
  if (!Group.IsFolder) {
    return QStringLiteral(
               "El fichero «%1» ya está en el archivo comprimido.\n¿Desea reemplazarlo, mantener ambos u "
               "omitir el fichero?")
        .arg(Name);
  }
  return QStringLiteral(
             "La carpeta «%1» ya está en el archivo comprimido (entradas con el mismo nombre: %2 de %3).\n"
             "¿Desea reemplazar esas entradas, mantener ambas versiones u omitir la carpeta?")
      .arg(Name)
      .arg(Met)
      .arg(Group.Items.size());
}

std::optional<std::vector<TAddBatch>> AskAboutExisting(TDialogs& Dialogs, std::vector<TAddGroup> Groups,
                                                       const std::vector<std::u16string>& Existing) {
  const std::unordered_set<std::u16string> Names(Existing.begin(), Existing.end());
  std::vector<size_t> Met(Groups.size(), 0);
  for (size_t Nth = 0; Nth < Groups.size(); ++Nth) {
    Met[Nth] = std::count_if(Groups[Nth].Items.begin(), Groups[Nth].Items.end(),
                             [&](const TAddItem& Item) { return Names.count(ItemName(Item)) != 0; });
  }
  size_t Asked = std::count_if(Met.begin(), Met.end(), [](size_t Count) { return Count != 0; });
  std::vector<TAddBatch> Batches;
  std::optional<TExistingChoice> ForAll;
  for (size_t Nth = 0; Nth < Groups.size(); ++Nth) {
    if (Met[Nth] == 0) {
      Append(Batches, std::nullopt, Groups[Nth].Items);
      continue;
    }
    TExistingChoice Choice = ForAll.value_or(ecCancel);
    if (!ForAll) {
      // Asked is lowered before the test, so the flag tells whether more groups that meet entries
      // follow: with two of them it is true, then false.
      const TExistingAnswer Answer = Dialogs.AskExisting(ExistingQuestion(Groups[Nth], Met[Nth]), --Asked != 0);
      Choice = Answer.Choice;
      if (Answer.ForAll) ForAll = Choice;
    }
    switch (Choice) {
      case ecReplace: Append(Batches, aeReplace, Groups[Nth].Items); break;
      case ecKeepBoth: Append(Batches, aeKeepBoth, Groups[Nth].Items); break;
      case ecSkip: break;
      case ecCancel: return std::nullopt;
    }
  }
  // Empty when every group was skipped, which differs from the none that a cancel gives.
  return Batches;
}

}  // namespace corvane
