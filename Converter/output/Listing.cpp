// The translation listing: recording of events and writing of the file;
// see Listing.h.
#include "Converter/output/Listing.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "Converter/frontend/GrammarActions.h"
#include "Converter/output/AtomicFile.h"

// The build date and time come from the preprocessor, so the text changes whenever this file is
// compiled again; setBanner puts a fixed text in its place.
std::string compilerBanner() { return "Marlow COMPILER V2.28; BUILT: " __DATE__ " " __TIME__; }

namespace {

void hookEnterNesting() { CpppListing::instance().enterNesting(); }
void hookLeaveNesting() { CpppListing::instance().leaveNesting(); }
void hookIncNestLevel(const CpppPosition& p) { CpppListing::instance().incNestLevel(p); }
void hookDecNestLevel(const CpppPosition& p) { CpppListing::instance().decNestLevel(p); }
void hookNoteSourceLine(const CpppPosition& from, const CpppPosition& to, int32_t flag) {
  CpppListing::instance().noteSourceLine(from, to, flag);
}

// A line of the file without its line end (LF or CR LF); false at the end.
bool readLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // The sources are opened in binary mode, so the CR of a CR LF ending is still there after
  // getline has taken the LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

CpppListing& CpppListing::instance() {
  static CpppListing listing;
  return listing;
}

CpppListing::CpppListing() { restoreDefaults(); }

// Mode 0 turns recording and writing off. The hooks and the listing pointer in cpppState() are
// left alone; reset() sets those.
void CpppListing::restoreDefaults() {
  index_.clear();
  sourceName_.clear();
  level_ = includeDepth_ = 0;
  mode_ = 0;
  width_ = 79;
  height_ = 22;
  banner_ = compilerBanner();
  headerLine_ = std::string(79, '-') + "\n";
  eventDump_ = false;
  eventOut_ = nullptr;
  skipFirstRecord_ = false;
  clock_ = [] { return std::time(nullptr); };
  // Needs clock_ from the line before; a clock set later changes the start time at the next
  // reset().
  startTime_ = clock_();
  error_.clear();
}

// An empty clock selects the system time, so clock_ can be called without a check.
void CpppListing::setClock(Clock clock) { clock_ = clock ? std::move(clock) : [] { return std::time(nullptr); }; }

// Prepares for one translation: mode, page size, banner and clock are kept, while the records and
// the source name go. The name has to be set again afterwards, since write() produces nothing
// without it.
void CpppListing::reset() {
  startTime_ = clock_();
  index_.clear();
  level_ = includeDepth_ = 0;
  sourceName_.clear();
  error_.clear();
  cpppNestingHooks.enterNesting = hookEnterNesting;
  cpppNestingHooks.leaveNesting = hookLeaveNesting;
  cpppNestingHooks.incNestLevel = hookIncNestLevel;
  cpppNestingHooks.decNestLevel = hookDecNestLevel;
  cpppNestingHooks.noteSourceLine = hookNoteSourceLine;
  cpppState().listing = this;
}

void CpppListing::setBanner(std::string banner) {
  banner_ = std::move(banner);
  headerLine_ = banner_;
  // Dashes fill the line up to width_ as it stands at this call: a banner of 40 characters with
  // width 79 gets 39. A banner as long as the width or longer gets none, which also keeps the
  // subtraction from going below zero.
  if (static_cast<std::size_t>(width_) > banner_.size()) headerLine_.append(width_ - banner_.size(), '-');
  headerLine_ += '\n';
}

void CpppListing::incNestLevel(const CpppPosition& position) {
  if (mode_ == 0) return;
  // Changes at one position add up in its record: two openings and one closing leave +1. Without a
  // record the change is dropped.
  if (ListingRecord* record = recordAt(position)) ++record->nestingDelta;
}

void CpppListing::decNestLevel(const CpppPosition& position) {
  if (mode_ == 0) return;
  if (ListingRecord* record = recordAt(position)) --record->nestingDelta;
}

void CpppListing::enterNesting() { incNestLevel(cpppState().tokenPosition); }

void CpppListing::leaveNesting() { decNestLevel(cpppState().tokenPosition); }

void CpppListing::addMessage(const CpppPosition& position, const std::string& text) {
  if (mode_ == 0) return;
  if (ListingRecord* record = recordAt(position)) record->messages.push_back(text);
}

void CpppListing::noteSourceLine(const CpppPosition& from, const CpppPosition& to, int32_t flag) {
  if (from == to) return;
  noteInclude(from, to, flag);
}

// Flag 3 marks the start of a stretch of source, 1 an entry into an include and 2 a return from
// one. A record that starts a stretch and also enters or leaves becomes 1+3=4 or 2+3=5, which
// writeFile treats like 1 and 2. Any sum outside 1 to 5, such as 3+3, becomes 0, no action. The
// 64-bit sum cannot overflow.
int32_t CpppListing::combineIncludeAction(int32_t a, int32_t b) {
  int64_t sum = static_cast<int64_t>(a) + b;
  return sum >= 1 && sum <= 5 ? static_cast<int32_t>(sum) : 0;
}

// The last record of the old file at or before the old line decides: one
// at the old line takes the flag and the new position begins after it; one
// before it gets a record of the old line first. None: nothing recorded.
void CpppListing::noteInclude(const CpppPosition& from, const CpppPosition& to, int32_t flag) {
  if (mode_ == 0) return;
  if (index_.empty()) {
    if (!from.empty()) index_.append(from, combineIncludeAction(0, flag));
    if (!to.empty()) index_.append(to, 3);
    return;
  }
  ListingRecord* last = index_.lastAtOrBefore(from, !to.empty());
  if (!last) return;
  if (last->position == from) {
    last->includeAction = combineIncludeAction(last->includeAction, flag);
  } else {
    index_.append(from, combineIncludeAction(0, flag));
  }
  // Has to follow the record of the old position: after an entry, writeFile takes the file to open
  // from the very next record.
  if (!to.empty()) index_.append(to, 3);
}

std::string CpppListing::calendarTime(std::time_t when) const {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t{};
  localtime_r(&when, &t);
  char text[64];
  // Same layout as asctime, with its line end, for example "Sun Jan  5 03:07:09 2025"; callers get
  // that newline as part of the text.
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
  return text;
}

void CpppListing::dumpEvents(std::ostream& out) const {
  out << "Listing events:\n";
  for (const ListingRecord& record : index_.records()) {
    record.position.print(out);
    out << "\tnestLevel = " << record.nestingDelta << ";\tincludeAction = " << record.includeAction
        << ";\t n.err = " << record.messages.size() << '\n';
  }
}

bool CpppListing::write(const std::string& fileName) {
  error_.clear();
  // No listing wanted or no source named counts as success, and no file is touched.
  if (mode_ == 0 || sourceName_.empty()) return true;
  if (eventDump_) dumpEvents(eventOut_ ? *eventOut_ : std::cout);
  AtomicFile file(fileName);
  if (!file.open()) {
    error_ = file.error();
    return false;
  }
  std::ostream& out = file.stream();
  out << '\n' << banner_ << "\t\n\t\t" << sourceName_ << "\t\t" << calendarTime(startTime_) << "\n\n\n"
      << " stmt     level    source\n\n";
  ListingPager pager(out, headerLine_, width_, height_);
  // writeFile adds to both counters as it walks the records, so each write has to start them at
  // zero.
  level_ = includeDepth_ = 0;
  auto current = index_.records().begin();
  if (skipFirstRecord_ && current != index_.records().end()) ++current;
  if (current != index_.records().end()) writeFile(current, true, pager);
  // The closing line goes straight to the stream, so text still held by the pager has to go out
  // first.
  pager.flush();
  out << '\n' << "Marlow TRANSLATION COMPLETE AT " << calendarTime(clock_()) << '\n';
  if (!file.commit()) {
    error_ = file.error();
    return false;
  }
  return true;
}

// Blanks stand in for a zero level or depth at the same width, so the source text starts after 19
// characters as long as the number has at most five digits and level and depth at most two.
void CpppListing::sourceLine(ListingPager& pager, int64_t number, const std::string& text) const {
  char prefix[64];
  int n = std::snprintf(prefix, sizeof prefix, "%5lld    ", static_cast<long long>(number));
  std::string& out = pager.buffer();
  out.append(prefix, static_cast<std::size_t>(n));
  if (level_ > 0) {
    n = std::snprintf(prefix, sizeof prefix, "%2d", level_);
    out.append(prefix, static_cast<std::size_t>(n));
  } else {
    out += "  ";
  }
  if (includeDepth_ > 0) {
    n = std::snprintf(prefix, sizeof prefix, " =%2d", includeDepth_);
    out.append(prefix, static_cast<std::size_t>(n));
  } else {
    out += "    ";
  }
  out += "    ";
  out += text;
  out += '\n';
  pager.flush();
}

// One open file per include level, innermost last. A file that cannot be
// opened (or no longer has the lines a record names) lists no lines; its
// records are still walked. Only the main file failing to open stops the
// listing.
bool CpppListing::writeFile(ListingIndex::Iterator& current, bool listLines, ListingPager& pager) {
  struct Level {
    std::ifstream in;
    bool listLines = false;
    int64_t counter = 1;  // the next line to list
  };
  auto end = index_.records().end();
  std::vector<Level> levels(1);
  levels.back().listLines = listLines;
  if (listLines) {
    levels.back().in.open(current->position.file() ? current->position.file() : "", std::ios::binary);
    if (!levels.back().in) return false;
  }
  std::string text;
  while (current != end) {
    Level& file = levels.back();
    ListingRecord& record = *current;
    if (file.listLines) {
      while (file.counter <= record.position.line()) {
        if (!readLine(file.in, text)) {
          file.listLines = false;  // the source got shorter
          break;
        }
        sourceLine(pager, file.counter++, text);
      }
    }
    for (const std::string& message : record.messages) {
      pager.buffer() += message;
      pager.buffer() += '\n';
      pager.flush();
    }
    level_ += record.nestingDelta;
    int32_t action = record.includeAction;
    // Moves on before the action is looked at, so that current already names the first record of
    // an included file.
    ++current;
    if (action == 1 || action == 4) {
      ++includeDepth_;
      // May move the elements of the vector, so the reference `file` must not be used after this.
      levels.emplace_back();
      Level& included = levels.back();
      // Mode 2 lists the lines of included files too; in other modes their records still
      // contribute messages and nesting.
      if (mode_ == 2 && current != end) {
        included.in.open(current->position.file() ? current->position.file() : "", std::ios::binary);
        included.listLines = static_cast<bool>(included.in);
      }
    } else if (action == 2 || action == 5) {
      --includeDepth_;
      levels.pop_back();
      // A return recorded in the main file itself ends the walk, whatever records follow.
      if (levels.empty()) return true;
    }
  }
  return true;
}
