#include "archive/Passwords.hpp"

#include <openssl/crypto.h>

namespace corvane {

// Copied, then cleared: a moved short string would leave its bytes behind in the source.
TPassword::TPassword(TPassword&& Other) : FText(Other.FText) { Other.Clear(); }

TPassword& TPassword::operator=(const TPassword& Other) {
  if (this != &Other) {
    Clear();
    FText = Other.FText;
  }
  return *this;
}

TPassword& TPassword::operator=(TPassword&& Other) {
  if (this != &Other) {
    Clear();
    FText = Other.FText;
    Other.Clear();
  }
  return *this;
}

TPassword::~TPassword() { Clear(); }

TPassword TPassword::Taking(std::string& Text) {
  TPassword Password(Text);
  OPENSSL_cleanse(Text.data(), Text.size());
  Text.clear();
  return Password;
}

void TPassword::Clear() noexcept {
  OPENSSL_cleanse(FText.data(), FText.size());
  FText.clear();
}

}  // namespace corvane
