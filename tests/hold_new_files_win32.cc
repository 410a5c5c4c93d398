// Stands in for an antivirus scanner in the Windows end-to-end runs: watches
// a folder and opens every file that appears in it, without
// FILE_SHARE_DELETE, for a while, so that renaming or removing it meanwhile
// is refused.
//
//   hold_new_files FOLDER HOLD_MILLISECONDS STOP_FILE
//
// Creates STOP_FILE.ready once it watches, and STOP_FILE.held once it holds
// a file; a HOLD_MILLISECONDS of 0 holds each file until the end. Ends when
// STOP_FILE exists, and prints how many files it held.

#include <windows.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Touch(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
}

// The names of the files in the folder.
std::set<std::wstring> Listing(const std::wstring& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

// A file opened as a scanner does: others may read and write it, but not
// rename or remove it.
HANDLE OpenAsScanner(const std::wstring& path) {
  return ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fputs("usage: hold_new_files FOLDER HOLD_MILLISECONDS STOP_FILE\n", stderr);
    return 2;
  }
  const std::wstring folder = argv[1];
  const DWORD hold = DWORD(std::stoul(argv[2]));
  const std::wstring stop = argv[3];
  int held = 0;
  // One thread, no waits but the poll's: under Wine a thread of its own per
  // file starts too late for a run that renames within milliseconds. The
  // folder is listed every millisecond, since ReadDirectoryChangesW under
  // Wine drops the changes made between two of its calls.
  std::set<std::wstring> known = Listing(folder);
  std::set<std::wstring> waiting;                     // new, but still open for writing
  std::vector<std::pair<HANDLE, ULONGLONG>> holding;  // and when to let go
  Touch(stop + L".ready");
  while (!Exists(stop) || !holding.empty()) {
    const std::set<std::wstring> now = Listing(folder);
    for (const std::wstring& name : now) {
      if (!known.contains(name)) waiting.insert(name);
    }
    known = now;
    for (auto name = waiting.begin(); name != waiting.end();) {
      const HANDLE file = OpenAsScanner(folder + L"\\" + *name);
      if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION) {
        ++name;  // its writer still has it: next time
        continue;
      }
      if (file != INVALID_HANDLE_VALUE) {
        holding.emplace_back(file, hold == 0 ? ULONGLONG(-1) : ::GetTickCount64() + hold);
        if (++held == 1) Touch(stop + L".held");
      }
      name = waiting.erase(name);
    }
    const bool stopping = Exists(stop);
    std::erase_if(holding, [stopping](const std::pair<HANDLE, ULONGLONG>& h) {
      if (!stopping && ::GetTickCount64() < h.second) return false;
      ::CloseHandle(h.first);
      return true;
    });
    ::Sleep(1);
  }
  std::printf("%d\n", held);
  return 0;
}
