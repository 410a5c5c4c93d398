// bigindex as the tests build it: the program itself, with the pauses of
// BIGINDEX_TEST_PAUSE (testable/moment_pause.h).

#include "app/entry_posix.h"
#include "testable/moment_pause.h"

int main(int argc, char** argv) {
  return bigindex::EnterProgram(argc, argv, {.watch = bigindex::testing::PauseFromEnvironment()});
}
