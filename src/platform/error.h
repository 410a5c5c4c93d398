#pragma once

#include <stdexcept>
#include <string>

namespace bigindex {

// The one error type of the program. Its message is a whole sentence a user
// can act on: it names the file and, for a broken archive, the entry and the
// byte position. Bad input and failed I/O both end up here; assertions are
// kept for programmer mistakes.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace bigindex
