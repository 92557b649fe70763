// What the text buffer's load and save share: the separators of the
// line-separator modes, the error text of a failed system call and the
// huge-page advice for the large blocks a load fills.
#pragma once

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace lucid_text_files {

// By mode: CRLF_MODE_DOS, CRLF_MODE_LFCR, CRLF_MODE_UNIX.
inline constexpr const char* kSeparators[] = {"\r\n", "\n\r", "\n"};

inline std::string ErrnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Asks for huge pages over the whole 2 MB pages inside [data, data + size),
// so that touching new memory faults once per 2 MB instead of per 4 KB.
inline void AdviseHugePages(const void* data, size_t size) {
  constexpr uintptr_t kHuge = 2u << 20;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace lucid_text_files
