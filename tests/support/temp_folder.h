#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bigindex::testing {

// A fresh folder under the system's temp folder, removed with everything in
// it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::vector<uint8_t> Read(const std::string& name) const;
  bool Has(const std::string& name) const;
  // Takes every write permission away from the file.
  void MakeReadOnly(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Everything a folder holds that a run could change: each entry's name,
// kind, permissions and bytes (a link's target, not what it points to). The
// folder's lock file, which every command leaves there, is left out while it
// is an empty file: it changes nothing a player or the game sees.
struct FolderEntry {
  std::string kind;
  std::filesystem::perms permissions;
  std::vector<uint8_t> bytes;
  bool operator==(const FolderEntry&) const = default;
};
using FolderSnapshot = std::map<std::string, FolderEntry>;
// Entries whose names end in skip_suffix are left out (large archives).
FolderSnapshot Snapshot(const std::filesystem::path& folder, std::string_view skip_suffix = {});

// The entries of actual that stand as neither in old nor in new (an entry
// missing from one counting as one of its states): after a run that was
// stopped while it replaced old's files by new's, none may. Names ending in
// allowed_suffix are not reported.
std::vector<std::string> NeitherOldNorNew(const FolderSnapshot& old_folder,
                                          const FolderSnapshot& new_folder,
                                          const FolderSnapshot& actual,
                                          std::string_view allowed_suffix = {});

// Reads a whole file; an empty vector when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

}  // namespace bigindex::testing
