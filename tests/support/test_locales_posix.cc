/*
 * Compiles the it_IT and de_DE UTF-8 locales with localedef into the build's BIGINDEX_TEST_LOCALES
 * folder, once per process, and keeps the reason when that cannot be done. A locale that is
 * already present is skipped, so runs after the first do no compiling.
 */
#include <unistd.h>

#include <system_error>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_locales.h"

namespace bigindex::testing {
namespace {

constexpr const char* kLocaledef = "/usr/bin/localedef";
constexpr const char* kSources = "/usr/share/i18n/locales";

// Compiled beside the folder, then renamed into it whole: the test processes
// that ctest runs side by side never see half a locale, and whichever renames
// first wins.
std::string Compile(const std::filesystem::path& folder, const std::string& source) {
  const std::filesystem::path name = source + ".UTF-8";
  // A locale already placed there, by this or another test process, is not compiled again.
  if (std::filesystem::exists(folder / name)) return "";
  const TempFolder staging;
  const ProgramResult made =
      RunCommand(kLocaledef, {"-i", source, "-f", "UTF-8", (staging / name).string()});
  if (made.status != 0) {
    return "localedef cannot compile " + name.string() + ": " +
           made.err.substr(0, made.err.find('\n'));
  }
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // The landing name carries the pid, so two processes copying at the same time never write the
  // same path.
  const std::filesystem::path landing = folder / (name.string() + "." + std::to_string(::getpid()));
  std::filesystem::copy(staging / name, landing, std::filesystem::copy_options::recursive);
  // Renaming onto a folder that another process has already filled fails. That error is ignored,
  // since its locale is as good, and the leftover copy is removed next.
  std::filesystem::rename(landing, folder / name, ignored);
  std::filesystem::remove_all(landing, ignored);
  return "";
}

TestLocales Compiled() {
  if (::access(kLocaledef, X_OK) != 0) return {{}, "needs localedef (Debian's libc-bin)"};
  const std::filesystem::path folder = BIGINDEX_TEST_LOCALES;
  // it_IT is checked and compiled before de_DE, and the first failure ends the loop with its
  // reason.
  for (const std::string source : {"it_IT", "de_DE"}) {
    if (!std::filesystem::exists(std::filesystem::path(kSources) / source)) {
      return {{}, "needs the locale sources in " + std::string(kSources) + " (Debian's locales)"};
    }
    if (std::string why = Compile(folder, source); !why.empty()) return {{}, why};
  }
  return {folder, ""};
}

}  // namespace

const TestLocales& CompiledTestLocales() {
  // This static is initialised once, on the first call, and C++ makes that initialisation
  // thread-safe. Its result, including a failure reason, is kept for the rest of the process.
  static const TestLocales locales = Compiled();
  return locales;
}

}  // namespace bigindex::testing
