// bigindex.exe as the tests build it: the program itself, with the pauses of
// BIGINDEX_TEST_PAUSE (testable/moment_pause.h) and two controls that show
// what the program's own defences do: BIGINDEX_TEST_NO_RETRIES=1 runs without
// the retries over an antivirus scanner's holds, and
// BIGINDEX_TEST_DLL_SEARCH=unrestricted leaves the DLL search as Windows has
// it, so that a library in the data folder is loaded.

#include <cstdlib>
#include <string_view>

#include "app/entry_win32.h"
#include "platform/dll_search_win32.h"
#include "platform/retry_win32.h"
#include "testable/moment_pause.h"

namespace {

bool Set(const char* name, std::string_view value) {
  const char* set = std::getenv(name);
  return set != nullptr && set == value;
}

}  // namespace

int wmain(int, wchar_t**) {
  if (!Set("BIGINDEX_TEST_DLL_SEARCH", "unrestricted")) bigindex::RestrictDllSearchToSystem32();
  bigindex::ProgramSeams seams{.watch = bigindex::testing::PauseFromEnvironment()};
  if (Set("BIGINDEX_TEST_NO_RETRIES", "1"))
    seams.new_file_system = bigindex::NewFileSystemWithoutRetries;
  return bigindex::EnterProgram(seams);
}
