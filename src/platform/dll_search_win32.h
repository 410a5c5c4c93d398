#pragma once

namespace bigindex {

// bigindex.exe runs from the data folder, which holds whatever mods brought:
// a DLL there named like one the process loads must not be loaded. Windows
// looks in the program's folder (and the current folder) before System32
// unless told otherwise; the folder dialog and the system's own libraries
// load more libraries by name. This tells it to look in System32 alone. (The
// libraries the program imports are all known DLLs, which Windows takes from
// System32 whatever the search order.) The first thing the program does.
void RestrictDllSearchToSystem32();

}  // namespace bigindex
