#pragma once

#include <string>

namespace bigindex::testing {

// What the messages of a JSON document (its failure, its warnings, and their
// causes) lack of the fields their sentences name, as "code: field" lines,
// or "" when each has all of them.
std::string MissingFieldsIn(const std::string& document);

}  // namespace bigindex::testing
