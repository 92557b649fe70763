// The runs of the listing index; see ListingIndex.h.
#include "Converter/output/ListingIndex.h"

#include <algorithm>
#include <cstring>

// Keeps the last file's entry at hand, so repeated lookups in one file cost a string comparison
// instead of a hash. Both cached pointers survive rehashing, since an unordered_map never moves
// its elements.
ListingIndex::FileRuns& ListingIndex::runsOf(const char* file) {
  if (lastRuns_ && std::strcmp(lastFile_->c_str(), file) == 0) return *lastRuns_;
  auto entry = files_.try_emplace(file).first;
  lastFile_ = &entry->first;
  lastRuns_ = &entry->second;
  return *lastRuns_;
}

void ListingIndex::index(FileRuns& file, Iterator record) {
  int64_t line = record->position.line();
  if (!file.runs.empty() && line > file.runs.back().rbegin()->first) {
    file.runs.back().emplace_hint(file.runs.back().end(), line, record);
    file.runningMax.back() = std::max(file.runningMax.back(), line);
    return;
  }
  file.runs.emplace_back();
  file.runs.back().emplace(line, record);
  file.runningMax.push_back(file.runningMax.empty() ? line : std::max(file.runningMax.back(), line));
}

ListingRecord* ListingIndex::append(const CpppPosition& position, int32_t action) {
  records_.push_back(ListingRecord{action, position, 0, {}});
  Iterator record = std::prev(records_.end());
  if (!position.empty() && position.file()) index(runsOf(position.file()), record);
  return &*record;
}

ListingRecord* ListingIndex::recordAt(const CpppPosition& position) {
  if (position.empty() || !position.file()) return nullptr;
  FileRuns& file = runsOf(position.file());
  int64_t line = position.line();
  auto reach = std::lower_bound(file.runningMax.begin(), file.runningMax.end(), line);
  if (reach == file.runningMax.end()) return append(position, 0);
  Run& run = file.runs[static_cast<std::size_t>(reach - file.runningMax.begin())];
  auto at = run.lower_bound(line);  // exists: the run reaches the line
  if (at->first == line) return &*at->second;
  // The new line lies below the run's largest, so runningMax needs no update, and a list insertion
  // leaves the stored iterators valid.
  Iterator record = records_.insert(at->second, ListingRecord{0, position, 0, {}});
  run.emplace_hint(at, line, record);
  return &*record;
}

ListingRecord* ListingIndex::lastAtOrBefore(const CpppPosition& position, bool orEqual) {
  if (position.empty() || !position.file()) return nullptr;
  FileRuns& file = runsOf(position.file());
  int64_t line = position.line();
  for (auto run = file.runs.rbegin(); run != file.runs.rend(); ++run) {
    auto after = orEqual ? run->upper_bound(line) : run->lower_bound(line);
    if (after != run->begin()) return &*std::prev(after)->second;
  }
  return nullptr;
}

void ListingIndex::clear() {
  records_.clear();
  files_.clear();
  // These would dangle once files_ is emptied.
  lastFile_ = nullptr;
  lastRuns_ = nullptr;
}
