#pragma once

#include <string>

namespace bigindex::testing {

// What the validator (tools/validate-json, Debian's python3-jsonschema)
// finds wrong with document against schema/NAME.schema.json, or "" when the
// document is valid.
std::string SchemaViolations(const std::string& document, const std::string& name);

}  // namespace bigindex::testing
