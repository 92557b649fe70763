// Registry store over the INI file of RegistryText.cpp.
//
// Every change takes an exclusive flock on "<file>.lock", reads the file,
// changes it in memory, writes "<file>.tmp.<pid>", flushes it and renames it
// over the file: concurrent writers never lose each other's values and a
// crash leaves the old or the new file, never a mixture. A writer killed
// before its rename leaves its temporary behind; the next writer, holding
// the lock, removes the temporaries of processes that are gone.
#include "platform/Registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/RegistryText.h"

namespace platform {
namespace {

using registry_text::Entry;
using registry_text::SameName;
using registry_text::Section;

void SetError(std::string* error, const std::string& what) {
  if (error != nullptr) *error = what;
}

bool MakeParents(const std::string& path, std::string* error) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      SetError(error, dir + ": " + std::strerror(errno));
      return false;
    }
  }
  return true;
}

// Holds the writers' lock file for its lifetime.
class WriterLock {
 public:
  WriterLock(const std::string& path, std::string* error) {
    std::string lockPath = path + ".lock";
    fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      SetError(error, lockPath + ": " + std::strerror(errno));
      return;
    }
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        SetError(error, lockPath + ": " + std::strerror(errno));
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~WriterLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool ReplaceFile(const std::string& path, const std::string& text, std::string* error) {
  std::string temp = path + ".tmp." + std::to_string(getpid());
  mode_t mode = 0600;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    SetError(error, temp + ": " + std::strerror(errno));
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetError(error, temp + ": " + std::strerror(errno));
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    SetError(error, temp + ": " + std::strerror(errno));
    unlink(temp.c_str());
    return false;
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    SetError(error, path + ": " + std::strerror(errno));
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// Reads the whole file into `text`; a missing file reads as empty. False
// with the reason when the file exists but cannot be read, so that a writer
// never replaces values it could not see.
bool ReadStoreFile(const std::string& path, std::string& text, std::string* error) {
  text.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    SetError(error, path + ": " + std::strerror(errno));
    return false;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetError(error, path + ": " + std::strerror(errno));
      close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

// Removes "<file>.tmp.<pid>" of writers that died between writing their
// temporary and the rename. Called under the writers' lock, so no writer of
// this store is between those steps now; a temporary whose process still
// exists (kill(pid, 0) answers anything but ESRCH) is kept all the same.
// Best effort: a failure here does not stop the write.
void RemoveStaleTemporaries(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp.";
  DIR* folder = opendir(dir.c_str());
  if (folder == nullptr) return;
  while (const dirent* item = readdir(folder)) {
    std::string_view name = item->d_name;
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    std::string_view digits = name.substr(prefix.size());
    pid_t pid = 0;
    auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (status != std::errc() || end != digits.data() + digits.size() || pid <= 0) continue;
    if (pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
    unlinkat(dirfd(folder), item->d_name, 0);
  }
  closedir(folder);
}

// Reads, changes and rewrites the file under the writers' lock. `change`
// returns false when there is nothing to write.
template <typename Change>
bool Modify(Change change, std::string* error) {
  std::string path = RegistryPath();
  if (!MakeParents(path, error)) return false;
  WriterLock lock(path, error);
  if (!lock.Held()) return false;
  RemoveStaleTemporaries(path);
  std::string text;
  if (!ReadStoreFile(path, text, error)) return false;
  std::vector<Section> sections = registry_text::Parse(text);
  if (!change(sections)) return false;
  return ReplaceFile(path, registry_text::Render(sections), error);
}

// The entry a read of key and value finds: the first of that name in the
// first section of that key holding one. Files edited by hand may repeat a
// key; a write changes the entry a read returns.
template <typename Sections>
auto FindEntry(Sections& sections, std::string_view key, std::string_view value) -> decltype(&sections[0].entries[0]) {
  for (auto& section : sections) {
    if (!SameName(section.key, key)) continue;
    for (auto& entry : section.entries)
      if (SameName(entry.name, value)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string RegistryPath() {
  if (const char* own = std::getenv("NORVANE_REGISTRY"); own != nullptr && *own != '\0') return own;
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::string(home) + "/.config";
  } else {
    base = "/tmp";
  }
  return base + "/Norvane/registry.ini";
}

std::optional<std::string> RegistryRead(std::string_view key, std::string_view value) {
  std::string text;
  if (!ReadStoreFile(RegistryPath(), text, nullptr)) return std::nullopt;
  const std::vector<Section> sections = registry_text::Parse(text);
  if (const Entry* entry = FindEntry(sections, key, value)) return entry->data;
  return std::nullopt;
}

bool RegistryWrite(std::string_view key, std::string_view value, std::string_view data, std::string* error) {
  if (key.empty() || value.empty()) {
    SetError(error, "empty registry key or value name");
    return false;
  }
  return Modify(
      [&](std::vector<Section>& sections) {
        if (Entry* entry = FindEntry(sections, key, value)) {
          entry->data = std::string(data);
          return true;
        }
        Section* target = nullptr;
        for (Section& section : sections) {
          if (SameName(section.key, key)) {
            target = &section;
            break;
          }
        }
        if (target == nullptr) {
          sections.push_back(Section{std::string(key), {}});
          target = &sections.back();
        }
        target->entries.push_back(Entry{std::string(value), std::string(data)});
        return true;
      },
      error);
}

bool RegistryDelete(std::string_view key, std::string_view value, std::string* error) {
  return Modify(
      [&](std::vector<Section>& sections) {
        for (Section& section : sections) {
          if (!SameName(section.key, key)) continue;
          for (auto it = section.entries.begin(); it != section.entries.end(); ++it) {
            if (SameName(it->name, value)) {
              section.entries.erase(it);
              return true;
            }
          }
        }
        return false;
      },
      error);
}

}  // namespace platform
