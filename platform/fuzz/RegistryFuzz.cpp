// libFuzzer target: any bytes as the registry file. Every value the file
// holds must read back, the text must render and parse to the same keys,
// names and data, and writes after the read must keep every value the read
// saw (except the ones written, which must read back as written); writing the
// same value twice must leave the file unchanged. The input also serves as a
// key, name and data to write, so they range as widely as the file does.
// The store runs over a real file in a private folder (on tmpfs when there
// is one, so flushes are free).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"
#include "platform/RegistryText.h"

namespace {

using platform::registry_text::Section;

std::string& StorePath() {
  static std::string path;
  return path;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "registry fuzz: %s\n", what);
  std::abort();
}

std::string FileText() {
  std::ifstream in(StorePath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SameSections(const std::vector<Section>& rendered, const std::vector<Section>& parsed) {
  std::size_t at = 0;
  for (const Section& section : parsed) {
    if (section.entries.empty()) continue;  // left out by the rendering
    if (at == rendered.size() || rendered[at].key != section.key ||
        rendered[at].entries.size() != section.entries.size())
      return false;
    for (std::size_t i = 0; i < section.entries.size(); ++i)
      if (rendered[at].entries[i].name != section.entries[i].name ||
          rendered[at].entries[i].data != section.entries[i].data)
        return false;
    ++at;
  }
  return at == rendered.size();
}

struct Seen {
  std::string key, name, data;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char shm[] = "/dev/shm/norvane-registry-fuzz-XXXXXX";
  char tmp[] = "/tmp/norvane-registry-fuzz-XXXXXX";
  const char* dir = mkdtemp(shm);
  if (dir == nullptr) dir = mkdtemp(tmp);
  Check(dir != nullptr, "no folder for the store");
  StorePath() = std::string(dir) + "/registry.ini";
  setenv("NORVANE_REGISTRY", StorePath().c_str(), 1);
  std::atexit([] {
    std::string path = StorePath();
    for (const char* suffix : {"", ".lock"}) unlink((path + suffix).c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  namespace text = platform::registry_text;
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  {
    std::ofstream out(StorePath(), std::ios::binary | std::ios::trunc);
    out << input;
  }
  const std::vector<Section> sections = text::Parse(input);
  Check(SameSections(text::Parse(text::Render(sections)), sections), "rendering changed the file's values");

  std::vector<Seen> seen;
  for (const Section& section : sections) {
    for (const text::Entry& entry : section.entries) {
      auto data = platform::RegistryRead(section.key, entry.name);
      Check(data.has_value(), "a value of the file does not read");
      seen.push_back(Seen{section.key, entry.name, *data});
    }
  }

  // Overwrite the first value the file holds (when it can be written), then
  // write the input once more as a value: its first line as the key, its
  // second as the name, the rest as the data.
  std::vector<Seen> written;
  if (!seen.empty() && !seen[0].key.empty() && !seen[0].name.empty())
    written.push_back(Seen{seen[0].key, seen[0].name, "changed\n[x]=;\\"});
  std::string_view rest = input;
  auto nextLine = [&rest] {
    std::size_t end = rest.find('\n');
    std::string line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line.empty() ? std::string("fuzz") : line;
  };
  std::string key = nextLine();
  std::string name = nextLine();
  written.push_back(Seen{key, name, std::string(rest)});
  for (const Seen& w : written) Check(platform::RegistryWrite(w.key, w.name, w.data), "a write failed");

  // The data a read must give now: the last write to that key and name,
  // else what the file held.
  auto expected = [&](const Seen& s) {
    std::string data = s.data;
    for (const Seen& w : written)
      if (text::SameName(s.key, w.key) && text::SameName(s.name, w.name)) data = w.data;
    return data;
  };
  for (const Seen& s : seen) {
    auto data = platform::RegistryRead(s.key, s.name);
    Check(data.has_value() && *data == expected(s), "a write lost or changed another value");
  }
  for (const Seen& w : written) {
    auto data = platform::RegistryRead(w.key, w.name);
    Check(data.has_value() && *data == expected(w), "a written value does not read back");
  }

  const std::string once = FileText();
  Check(platform::RegistryWrite(written.back().key, written.back().name, written.back().data), "a rewrite failed");
  Check(FileText() == once, "writing the same value again changed the file");
  return 0;
}
