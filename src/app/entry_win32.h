#pragma once

#include "app/program.h"

namespace bigindex {

// The program as Windows starts it: the command line read whole, not from
// argv (the C runtime's rules take the backslash of "C:\Giochi\data\" for an
// escaped quote), and standard streams that lack a handle sent to the console
// of the program that started it, if any. Returns the exit status.
int EnterProgram(const ProgramSeams& seams = {});

}  // namespace bigindex
