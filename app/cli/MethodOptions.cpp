#include "app/cli/MethodOptions.hpp"

#include <algorithm>
#include <vector>

namespace corvane {

namespace {

// Beside the options' column of 13, help lines stay within 80 columns.
constexpr size_t HelpWidth = 67;

// "a, b, c or d".
std::string ListOf(const std::vector<std::string>& Items) {
  std::string Text;
  for (size_t I = 0; I < Items.size(); ++I) {
    if (I > 0) Text += I + 1 == Items.size() ? " or " : ", ";
    Text += Items[I];
  }
  return Text;
}

// The words of Text.
std::vector<std::string> WordsOf(std::string_view Text) {
  std::vector<std::string> Words;
  for (size_t Start = 0; Start < Text.size();) {
    const size_t End = std::min(Text.find(' ', Start), Text.size());
    if (End > Start) Words.emplace_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Words;
}

// Phrases that fit on a line are kept whole, others broken between words; each line as full as
// it goes, the breaks as line feeds.
std::string Wrapped(const std::vector<std::string>& Phrases) {
  std::vector<std::string> Pieces;
  for (const std::string& Phrase : Phrases) {
    if (Phrase.size() <= HelpWidth) {
      Pieces.push_back(Phrase);
    } else {
      for (std::string& Word : WordsOf(Phrase)) Pieces.push_back(std::move(Word));
    }
  }
  std::string Text;
  size_t LineStart = 0;
  for (const std::string& Piece : Pieces) {
    if (Text.size() > LineStart) {
      const bool Fits = Text.size() - LineStart + 1 + Piece.size() <= HelpWidth;
      Text += Fits ? ' ' : '\n';
      if (!Fits) LineStart = Text.size();
    }
    Text += Piece;
  }
  return Text;
}

}  // namespace

const TNamedMethod* FindMethod(std::string_view Name) {
  for (const TNamedMethod& Method : NamedMethods()) {
    if (Method.Name == Name) return &Method;
  }
  return nullptr;
}

const TNamedMethod& DefaultMethod() {
  for (const TNamedMethod& Method : NamedMethods()) {
    if (Method.Number == DefaultCompression) return Method;
  }
  return NamedMethods().front();
}

std::string MethodNames() {
  std::vector<std::string> Names;
  for (const TNamedMethod& Method : NamedMethods()) Names.emplace_back(Method.Name);
  return ListOf(Names);
}

std::string MethodHelp() {
  std::vector<std::string> Names;
  for (const TNamedMethod& Method : NamedMethods())
    Names.push_back(std::string(Method.Name) + (&Method == &DefaultMethod() ? " (the default)" : ""));
  return Wrapped(WordsOf("compress with NAME: " + ListOf(Names)));
}

// "1-12 for deflate (default 6; NOTE)," for each method that takes a level.
std::string LevelHelp() {
  std::vector<std::string> Phrases = {"the method's own level:"};
  for (const TNamedMethod& Method : NamedMethods()) {
    if (!Method.Levels) continue;
    if (Phrases.size() > 1) Phrases.back() += ',';
    std::string Phrase = std::to_string(Method.Levels->Min) + "-" + std::to_string(Method.Levels->Max) + " for " +
                         std::string(Method.Name) + " (default " + std::to_string(Method.Levels->Default);
    if (!Method.LevelNote.empty()) Phrase += "; " + std::string(Method.LevelNote);
    Phrases.push_back(Phrase + ")");
  }
  return Wrapped(Phrases);
}

}  // namespace corvane
