#pragma once

#include <string>

namespace bigindex::testing {

// What the validator (tools/validate-json, Debian's python3-jsonschema)
// finds wrong with document against the tests' strict schema NAME and
// against the one the packages ship (the build's schema/), or "" when the
// document is valid against both.
std::string SchemaViolations(const std::string& document, const std::string& name);

}  // namespace bigindex::testing
