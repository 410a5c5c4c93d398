#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "run/stop_points.h"

namespace bigindex {

// What a test's build of the program puts in place of the program's own
// parts: the file services, and a watcher of the run's moments. The
// program's entry points keep these defaults.
struct ProgramSeams {
  std::function<std::unique_ptr<FileSystem>()> new_file_system = NewDiskFileSystem;
  MomentWatcher watch;
};

// The whole program after the platform's entry point: the arguments (UTF-8,
// without the program's name) in, the exit status out.
int RunProgram(const std::vector<std::string>& arguments, const ProgramSeams& seams = {});

}  // namespace bigindex
