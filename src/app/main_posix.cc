#include "app/entry_posix.h"

int main(int argc, char** argv) { return bigindex::EnterProgram(argc, argv); }
