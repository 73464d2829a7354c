// Helpers of the platform tests: exact exception checks and a scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "platform/Exceptions.hpp"
#include "platform/Paths.hpp"

namespace corvane::test {

// Runs Action and expects it to raise exactly EClass (not a subclass) with Message.
template <typename EClass, typename TAction>
void ExpectError(TAction&& Action, const std::string& Message) {
  try {
    Action();
    ADD_FAILURE() << "nothing raised; expected " << typeid(EClass).name() << " \"" << Message << "\"";
  } catch (const Exception& E) {
    EXPECT_EQ(typeid(E), typeid(EClass)) << "raised " << typeid(E).name() << ": " << E.Message();
    EXPECT_EQ(E.Message(), Message);
  }
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempFolder {
public:
  TTempFolder() {
    std::string Template = (std::filesystem::temp_directory_path() / "corvane-platform-XXXXXX").string();
    if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FRoot = Template;
  }
  ~TTempFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(FRoot, Ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Root() const { return FRoot; }
  // Relative is UTF-8; the result is the engine's form of Root()/Relative.
  std::u16string operator()(const std::string& Relative = "") const {
    return FromNativePath(Relative.empty() ? FRoot.string() : (FRoot / Relative).string());
  }
  std::string Native(const std::string& Relative) const { return (FRoot / Relative).string(); }

private:
  std::filesystem::path FRoot;
};

}  // namespace corvane::test
