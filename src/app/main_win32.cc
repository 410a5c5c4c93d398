// The Windows entry point.

#include "app/entry_win32.h"
#include "platform/dll_search_win32.h"

int wmain(int, wchar_t**) {
  bigindex::RestrictDllSearchToSystem32();
  return bigindex::EnterProgram();
}
