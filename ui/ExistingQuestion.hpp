// What to do with files and folders being added that meet entries of their names: the user says,
// for each one in turn or for all those still to come.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archive/ZipFile.hpp"
#include "ui/AddPlan.hpp"
#include "ui/Dialogs.hpp"

namespace corvane {

// Items to add in one batch, and what becomes of the entries of their names.
struct TAddBatch {
  TAddExisting Existing = aeKeepBoth;
  std::vector<TAddItem> Items;
};

// Asks about each group with an item named as one of Existing, the archive's entry names, and
// gives the batches that carry the answers out, in the groups' order: a group the user replaces
// in an aeReplace batch, one kept beside its entries in an aeKeepBoth one, one left out
// ("Omitir") in none; a group that meets no entry joins the batch before it. None when the user
// cancels.
std::optional<std::vector<TAddBatch>> AskAboutExisting(TDialogs& Dialogs, std::vector<TAddGroup> Groups,
                                                       const std::vector<std::u16string>& Existing);

// The question about Group, Met of its items meeting entries of their names.
QString ExistingQuestion(const TAddGroup& Group, size_t Met);

}  // namespace corvane
