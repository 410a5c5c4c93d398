#pragma once

#include <functional>
#include <string>

#include "base/error.h"

namespace bigindex::testing {

// The message of the Error that action throws, or "" if it throws none: a
// failure test then compares the exact sentence in one line.
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return "";
}

// What failed first: a message's first cause's first cause, and so on.
inline const Message& FirstCause(const Message& message) {
  return message.causes.empty() ? message : FirstCause(message.causes.front());
}

}  // namespace bigindex::testing
