// INI-file registry store. Layout of the file:
//
//   [Software\Keil\µVision2]
//   Path=/opt/keil
//
// A value's data is stored escaped (\\, \n, \r) so that it stays on one line.
// Every change takes an exclusive flock on "<file>.lock", reads the file,
// changes it in memory, writes "<file>.tmp.<pid>", flushes it and renames it
// over the file: concurrent writers never lose each other's values and a
// crash leaves the old or the new file, never a mixture.
#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {
namespace {

struct Entry {
  std::string name;
  std::string data;
};

struct Section {
  std::string key;
  std::vector<Entry> entries;
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x < 0x80) x = static_cast<unsigned char>(std::tolower(x));
    if (y < 0x80) y = static_cast<unsigned char>(std::tolower(y));
    if (x != y) return false;
  }
  return true;
}

std::string Escape(std::string_view data) {
  std::string out;
  for (char c : data) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string Unescape(std::string_view data) {
  std::string out;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\\' && i + 1 < data.size()) {
      char n = data[++i];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out += data[i];
    }
  }
  return out;
}

std::vector<Section> Parse(const std::string& path) {
  std::vector<Section> sections;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      sections.push_back(Section{line.substr(1, line.size() - 2), {}});
      continue;
    }
    std::size_t eq = line.find('=');
    if (eq == std::string::npos || sections.empty()) continue;  // stray line: ignored
    sections.back().entries.push_back(Entry{line.substr(0, eq), Unescape(line.substr(eq + 1))});
  }
  return sections;
}

std::string Render(const std::vector<Section>& sections) {
  std::ostringstream out;
  for (const Section& section : sections) {
    if (section.entries.empty()) continue;
    out << '[' << section.key << "]\n";
    for (const Entry& entry : section.entries) out << entry.name << '=' << Escape(entry.data) << '\n';
    out << '\n';
  }
  return out.str();
}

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

// Reads, changes and rewrites the file under the writers' lock. `change`
// returns false when there is nothing to write.
template <typename Change>
bool Modify(Change change, std::string* error) {
  std::string path = RegistryPath();
  if (!MakeParents(path, error)) return false;
  WriterLock lock(path, error);
  if (!lock.Held()) return false;
  std::vector<Section> sections = Parse(path);
  if (!change(sections)) return false;
  return ReplaceFile(path, Render(sections), error);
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
  for (const Section& section : Parse(RegistryPath())) {
    if (!SameName(section.key, key)) continue;
    for (const Entry& entry : section.entries)
      if (SameName(entry.name, value)) return entry.data;
  }
  return std::nullopt;
}

bool RegistryWrite(std::string_view key, std::string_view value, std::string_view data, std::string* error) {
  if (key.empty() || value.empty() || value.find_first_of("=\n\r") != std::string_view::npos ||
      key.find_first_of("[]\n\r") != std::string_view::npos) {
    SetError(error, "invalid registry key or value name");
    return false;
  }
  return Modify(
      [&](std::vector<Section>& sections) {
        Section* target = nullptr;
        for (Section& section : sections)
          if (SameName(section.key, key)) target = &section;
        if (target == nullptr) {
          sections.push_back(Section{std::string(key), {}});
          target = &sections.back();
        }
        for (Entry& entry : target->entries) {
          if (SameName(entry.name, value)) {
            entry.data = std::string(data);
            return true;
          }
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
