#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "base/messages.h"

namespace bigindex {

// The one error type of the program: a message (base/messages.h) whose
// sentence a user can act on. It names the file and, for a broken archive,
// the entry and the byte position. Bad input and failed I/O both end up
// here; assertions are kept for programmer mistakes.
class Error : public std::runtime_error {
 public:
  Error(MessageCode code, MessageFields fields = {}) : Error(Message{code, std::move(fields)}) {}
  explicit Error(Message message)
      : std::runtime_error(Render(message)), message_(std::move(message)) {}

  const Message& message() const { return message_; }

 private:
  Message message_;
};

// A failure that passes by itself: another program (an antivirus, the search
// indexer, a backup) holding a file open for a moment. Worth trying again.
class PassingError : public Error {
 public:
  using Error::Error;
};

// A refusal of the system, with its number and its own reason.
inline MessageFields SystemFields(MessageFields fields, uint64_t error, std::string reason) {
  fields.system_error = error;
  fields.reason = std::move(reason);
  return fields;
}

}  // namespace bigindex
