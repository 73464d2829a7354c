// A scratch folder for one test.
#pragma once

#include <filesystem>
#include <string>

namespace corvane::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempFolder {
public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // Relative is UTF-8 and "/"-separated; empty gives the folder itself.
  std::filesystem::path Path(const std::string& Relative = "") const;
  // The engine's form of Path(Relative).
  std::u16string operator()(const std::string& Relative = "") const;

private:
  std::filesystem::path FRoot;
};

}  // namespace corvane::test
