/*
 * Gives tests a private scratch folder and ways to compare what folders hold. TempFolder takes a
 * random name under the system temp folder and removes the whole tree when destroyed, first adding
 * owner permissions so that read-only entries cannot block the removal. Snapshot records each
 * top-level entry by kind, permissions and bytes. NeitherOldNorNew checks a snapshot taken after
 * an interrupted run against the before and after snapshots, name by name.
 */
#include "support/temp_folder.h"

#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>

#include "platform/file_system.h"

namespace bigindex::testing {

TempFolder::TempFolder() {
  std::random_device random;
  // create_directory returns false when the name already exists, so a collision draws another
  // number. After 100 collisions the constructor throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = std::filesystem::temp_directory_path() / ("bigindex-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) return;
  }
  throw std::runtime_error("cannot create a temp folder");
}

TempFolder::~TempFolder() {
  // Every call below takes this error_code, so the destructor throws nothing and any failure is
  // ignored.
  std::error_code ignored;
  // Read-only files and folders must not keep the folder alive.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // add keeps the existing bits, and nofollow changes a link itself rather than its target. A
    // folder needs write and execute permission for its entries to be removed.
    std::filesystem::permissions(
        entry.path(), std::filesystem::perms::owner_all,
        std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // close flushes the stream, so a failure in the write or the flush shows in the state checked
  // next.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + (path_ / name).string());
}

std::vector<uint8_t> TempFolder::Read(const std::string& name) const {
  return ReadFileBytes(path_ / name);
}

bool TempFolder::Has(const std::string& name) const {
  // symlink_status does not follow links, so a dangling link still counts as present.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name));
}

void TempFolder::MakeReadOnly(const std::string& name) const {
  namespace fs = std::filesystem;
  // Only the write bits are removed; read and execute bits stay as they were.
  fs::permissions(path_ / name,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

FolderSnapshot Snapshot(const std::filesystem::path& folder, std::string_view skip_suffix) {
  FolderSnapshot snapshot;
  // Only the folder's own entries are read: a subfolder is recorded as kind "folder" with no bytes
  // and none of its contents.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!skip_suffix.empty() && name.ends_with(skip_suffix)) continue;
    const std::filesystem::file_status status = entry.symlink_status();
    // Only an empty regular lock file is skipped. One with content, or a lock name that is a link
    // or folder, is recorded like any other entry.
    if (name == kLockFileName && std::filesystem::is_regular_file(status) &&
        std::filesystem::file_size(entry.path()) == 0)
      continue;
    // An entry that is not a link, file or folder stays "other" with empty bytes. Permissions come
    // from symlink_status, so a link records its own bits.
    FolderEntry item{"other", status.permissions(), {}};
    if (std::filesystem::is_symlink(status)) {
      item.kind = "link";
      const std::string target = std::filesystem::read_symlink(entry.path()).string();
      item.bytes.assign(target.begin(), target.end());
    } else if (std::filesystem::is_regular_file(status)) {
      item.kind = "file";
      item.bytes = ReadFileBytes(entry.path());
    } else if (std::filesystem::is_directory(status)) {
      item.kind = "folder";
    }
    snapshot[name] = std::move(item);
  }
  return snapshot;
}

std::vector<std::string> NeitherOldNorNew(const FolderSnapshot& old_folder,
                                          const FolderSnapshot& new_folder,
                                          const FolderSnapshot& actual,
                                          std::string_view allowed_suffix) {
  // Names from all three snapshots are checked, so an entry found only in actual, or missing only
  // from actual, is judged too.
  std::set<std::string> names;
  for (const FolderSnapshot* snapshot : {&old_folder, &new_folder, &actual}) {
    for (const auto& [name, entry] : *snapshot) names.insert(name);
  }
  const auto same = [](const FolderSnapshot& a, const FolderSnapshot& b, const std::string& name) {
    const auto in_a = a.find(name);
    const auto in_b = b.find(name);
    // Absent from both counts as the same; absent from one only counts as different. A name in old
    // but in neither new nor actual passes, because actual matches new.
    if (in_a == a.end() || in_b == b.end()) return in_a == a.end() && in_b == b.end();
    return in_a->second == in_b->second;
  };
  std::vector<std::string> wrong;
  for (const std::string& name : names) {
    if (!allowed_suffix.empty() && name.ends_with(allowed_suffix)) continue;
    // A name is reported only when actual differs from both old and new.
    if (!same(actual, old_folder, name) && !same(actual, new_folder, name)) wrong.push_back(name);
  }
  return wrong;
}

}  // namespace bigindex::testing
