#include <fstream>

#include "support/json_schema.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace bigindex::testing {

std::string SchemaViolations(const std::string& document, const std::string& name) {
  const std::filesystem::path source = BIGINDEX_SOURCE_DIR;
  const std::filesystem::path schemas = BIGINDEX_SCHEMAS;
  const std::string file = name + ".schema.json";
  const TempFolder folder;
  std::ofstream(folder / "document.json", std::ios::binary) << document;
  const ProgramResult result = RunCommand(
      "/usr/bin/python3",
      {(source / "tools/validate-json").string(), "--schema", (schemas / "tests" / file).string(),
       "--schema", (schemas / file).string(), (folder / "document.json").string()});
  if (result.status == 0) return "";
  return result.err.empty() ? "the validator ended with status " + std::to_string(result.status)
                            : result.err;
}

}  // namespace bigindex::testing
