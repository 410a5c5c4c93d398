#pragma once

#include "app/program.h"

namespace bigindex {

// The program as a POSIX system starts it: main's arguments in, the exit
// status out.
int EnterProgram(int argc, char** argv, const ProgramSeams& seams = {});

}  // namespace bigindex
