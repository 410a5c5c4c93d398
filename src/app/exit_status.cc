#include "app/exit_status.h"

#include <exception>
#include <filesystem>
#include <new>

#include "platform/error.h"
#include "platform/file_system.h"

namespace bigindex {

// Never a library's own text alone: it would name no file and no cure.
int StatusOf(const std::function<int()>& action,
             const std::function<void(const std::string& sentence)>& show) {
  try {
    return action();
  } catch (const Error& error) {
    show(error.what());
  } catch (const std::bad_alloc&) {
    show(
        "There is not enough memory for the archives of this folder; close other programs "
        "and run again.");
  } catch (const std::filesystem::filesystem_error& error) {
    show("Cannot use " + DisplayPath(error.path1()) + ": " + error.code().message() + ".");
  } catch (const std::exception& error) {
    show(std::string("The run failed: ") + error.what() + ".");
  }
  return kFailure;
}

}  // namespace bigindex
