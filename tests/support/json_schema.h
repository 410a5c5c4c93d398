#pragma once

#include <string>

namespace bigindex::testing {

// What the validators find wrong with document against the tests' strict
// schema NAME and against the one the packages ship (the build's schema/),
// each line led by the validator's name: Python's jsonschema
// (tools/validate-json, Debian's python3-jsonschema), and ajv 8
// (tools/validate-json-ajv) unless AjvUnavailable() says why not. "" when
// the document is valid for each.
std::string SchemaViolations(const std::string& document, const std::string& name);

// Why tools/install-ajv could not install ajv into the build, or "" when
// it did.
std::string AjvUnavailable();

}  // namespace bigindex::testing
