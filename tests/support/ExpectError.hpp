// The exact-error check every test uses: the class itself, not a subclass, and the message.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "platform/Exceptions.hpp"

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

}  // namespace corvane::test
