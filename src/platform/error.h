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

// A failure that passes by itself: another program (an antivirus, the search
// indexer, a backup) holding a file open for a moment. Worth trying again.
class PassingError : public Error {
 public:
  using Error::Error;
};

// The sentence for a write refused because the account may not change the
// folder (on Windows, a standard user's program under Program Files).
inline std::string NoWriteAccessMessage(const std::string& folder) {
  return "Cannot change the files in " + folder +
         ": your account may not write there; run bigindex as administrator (right-click it, "
         "then Run as administrator), or give your account write access to the folder.";
}

}  // namespace bigindex
