// The merge reads the compiler listing in blocks and looks only at the
// first bytes of each line until a line matches the marker; from there it
// copies whole blocks. No line is held in memory, so a line of any length
// costs nothing extra and the merge is linear in the listing's size.
#include "Converter/driver/ListingMerge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Converter/driver/PathNoCase.h"

namespace tools {
namespace {

bool sameFile(const std::string& first, const std::string& second) {
  struct stat a, b;
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// The listing the translator wrote may be spelled in another case than the
// driver's name for it (main.LST beside main.lst): append to that file, so
// the translation listing and the code stay one listing.
std::string existingSpelling(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const std::string found = findEntryNoCase(folder, name);
  if (found.empty()) return file;
  return slash == std::string::npos ? found.substr(found.find_last_of('/') + 1) : found;
}

}  // namespace

void copyFromMarker(std::FILE* in, std::FILE* out, std::string_view marker) {
  if (marker.empty()) return;
  enum class State { matching, skipping, copying };
  State state = State::matching;
  size_t matched = 0;  // bytes of the marker matched at the start of the line
  char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0) {
    size_t at = 0;
    while (at < got) {
      if (state == State::copying) {
        std::fwrite(block + at, 1, got - at, out);
        break;
      }
      if (state == State::skipping) {
        const void* end = std::memchr(block + at, '\n', got - at);
        if (!end) break;
        at = static_cast<size_t>(static_cast<const char*>(end) - block) + 1;
        state = State::matching;
        matched = 0;
        continue;
      }
      if (block[at] == marker[matched]) {
        ++at;
        if (++matched == marker.size()) {
          std::fwrite(marker.data(), 1, marker.size(), out);
          state = State::copying;
        }
      } else if (block[at] == '\n') {
        ++at;  // a line shorter than the marker
        matched = 0;
      } else {
        state = State::skipping;
      }
    }
  }
}

void mergeCompilerListing(const std::string& listingName, const std::string& compilerListing,
                          std::string_view marker) {
  const std::string listingFile = existingSpelling(listingName);
  if (sameFile(listingFile, compilerListing)) return;
  std::FILE* out = std::fopen(listingFile.c_str(), "ab");
  if (!out) {
    ::unlink(compilerListing.c_str());
    return;
  }
  if (std::FILE* in = std::fopen(compilerListing.c_str(), "rb")) {
    copyFromMarker(in, out, marker);
    std::fclose(in);
  }
  ::unlink(compilerListing.c_str());
  std::fclose(out);
}

void removeCompilerListing(const std::string& compilerListing, const std::string& listingName) {
  if (!sameFile(compilerListing, existingSpelling(listingName))) ::unlink(compilerListing.c_str());
}

}  // namespace tools
