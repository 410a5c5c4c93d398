#pragma once

#include <functional>

#include "base/messages.h"

namespace bigindex {

// The program's exit statuses, as diff has them.
inline constexpr int kSuccess = 0;
inline constexpr int kOutOfDate = 1;  // --check: an index file is stale or missing
inline constexpr int kFailure = 2;

// Runs action and returns its status. Any failure instead becomes one
// message, handed to show, and kFailure.
int StatusOf(const std::function<int()>& action,
             const std::function<void(const Message& failure)>& show);

}  // namespace bigindex
