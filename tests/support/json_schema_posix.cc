/*
 * Runs two JSON Schema validators as child programs on a document written to a temporary folder.
 * Each checks it against the tests' strict schema and the shipped schema of the same name, and
 * their stderr is gathered into lines led by the validator's name. The Python validator always
 * runs; the ajv one runs only when AjvUnavailable finds the marker of a finished install.
 */
#include <fstream>
#include <sstream>

#include "support/json_schema.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace bigindex::testing {
namespace {

const std::filesystem::path kSource = BIGINDEX_SOURCE_DIR;
const std::filesystem::path kAjv = BIGINDEX_AJV;

// The validator's complaints, each line led by its name, or "".
std::string Complaints(const std::string& validator, const ProgramResult& result) {
  // A status of 0 counts as valid whatever was printed. A failure with empty stderr still yields
  // one line, so it is not lost. Example: ajv printing "a\nb" gives "ajv: a\najv: b\n".
  if (result.status == 0) return "";
  if (result.err.empty()) return validator + ": ended with status " + std::to_string(result.status);
  std::istringstream lines(result.err);
  std::string complaints;
  for (std::string line; std::getline(lines, line);) complaints += validator + ": " + line + "\n";
  return complaints;
}

}  // namespace

std::string AjvUnavailable() {
  // The lock file marks a finished install; otherwise the first line of the "unavailable" file
  // gives the reason, and failing both, a default message.
  if (std::filesystem::exists(kAjv / "installed-package-lock.json")) return "";
  std::ifstream reason(kAjv / "unavailable");
  std::string why;
  if (std::getline(reason, why)) return why;
  return "tools/install-ajv has not run in " + kAjv.string() + " (ctest runs it first)";
}

std::string SchemaViolations(const std::string& document, const std::string& name) {
  const std::filesystem::path schemas = BIGINDEX_SCHEMAS;
  const std::string file = name + ".schema.json";
  const TempFolder folder;
  // Written in binary so the validators see the exact bytes; the TempFolder lives until the
  // return, so the file outlasts both runs.
  std::ofstream(folder / "document.json", std::ios::binary) << document;
  // Both validators get the same arguments: the tests' schema, then the shipped one, then the
  // document.
  const std::vector<std::string> arguments = {"--schema", (schemas / "tests" / file).string(),
                                              "--schema", (schemas / file).string(),
                                              (folder / "document.json").string()};
  std::vector<std::string> python = {(kSource / "tools/validate-json").string()};
  python.insert(python.end(), arguments.begin(), arguments.end());
  std::string complaints = Complaints("jsonschema", RunCommand("/usr/bin/python3", python));
  if (AjvUnavailable().empty()) {
    std::vector<std::string> ajv = {"node", (kSource / "tools/validate-json-ajv").string(),
                                    "--modules", kAjv.string()};
    ajv.insert(ajv.end(), arguments.begin(), arguments.end());
    // Run through /usr/bin/env so that node is found on PATH.
    complaints += Complaints("ajv", RunCommand("/usr/bin/env", ajv));
  }
  return complaints;
}

}  // namespace bigindex::testing
