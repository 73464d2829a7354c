// The entries that failed in a whole-archive test or extraction, with the engine's reasons, and
// the message that names them.
#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <QString>

namespace corvane {

class TEntryFailures {
public:
  // How many failures the message names; the rest are only counted.
  static constexpr int Named = 5;

  void Add(const std::u16string& Name, const std::exception& Error);
  bool Empty() const { return FFailures.empty(); }
  int Count() const { return static_cast<int>(FFailures.size()); }

  // Heading; then Counted and how many entries failed; then the first Named, each as
  // "NAME: REASON"; then how many more there are.
  QString Message(const QString& Heading, const QString& Counted) const;

private:
  std::vector<std::pair<QString, QString>> FFailures;
};

}  // namespace corvane
