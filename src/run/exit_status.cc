/*
 * Runs one command under a catch-all, so every failure reaches show as one Message and the exit
 * status is kFailure.
 */
#include "run/exit_status.h"

#include <exception>
#include <filesystem>
#include <new>

#include "base/error.h"
#include "platform/file_system.h"

namespace bigindex {

// Never a library's own text alone: it would name no file and no cure.
int StatusOf(const std::function<int()>& action,
             const std::function<void(const Message& failure)>& show) {
  try {
    return action();
  } catch (const Error& error) {
    show(error.message());
  } catch (const std::bad_alloc&) {
    show({MessageCode::out_of_memory, {}});
  } catch (const std::filesystem::filesystem_error& error) {
    // The library's error carries its first path and the system's error number and text, so the
    // message names the file and the cause.
    show({MessageCode::cannot_use,
          SystemFields(PathFields(error.path1()), uint64_t(error.code().value()),
                       error.code().message())});
  } catch (const std::exception& error) {
    show({MessageCode::internal_failure, {.reason = error.what()}});
  }
  return kFailure;
}

}  // namespace bigindex
