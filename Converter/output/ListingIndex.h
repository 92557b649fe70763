// The listing's records in their list order, with an index by file and
// line that answers the two searches of the listing without walking the
// list: the record at a position (else the place a new one goes: before
// the first record of the same file, in list order, whose line is not
// smaller), and the last record of a file, in list order, at or before a
// line. Per file the records form runs: stretches, in list order, whose
// lines rise. A record appended with a line above its file's last run
// extends that run, any other starts a new one (a header included twice,
// a marker that goes back); a record inserted before another joins that
// one's run and keeps it rising. The first run that reaches a line is
// found by binary search over the runs' running maxima, so a search costs
// a logarithm of the records, not their count.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Converter/frontend/Position.h"

struct ListingRecord {
  int32_t includeAction = 0;  // 0 none; 1/4 an include begins after this line; 2/5 the file ends; 3 begins or resumes here
  CpppPosition position;
  int32_t nestingDelta = 0;  // +1 per nesting begin, -1 per end at this position
  std::vector<std::string> messages;
};

class ListingIndex {
 public:
  using Records = std::list<ListingRecord>;
  using Iterator = Records::iterator;

  // The record at the position; a new one (action 0) in its place when
  // there is none. Null for the empty position.
  ListingRecord* recordAt(const CpppPosition& position);
  // A new record at the end of the list.
  ListingRecord* append(const CpppPosition& position, int32_t action);
  // The last record of the position's file, in list order, whose line is
  // below the position's (or equal to it, with orEqual). Null when none.
  ListingRecord* lastAtOrBefore(const CpppPosition& position, bool orEqual);

  Records& records() { return records_; }
  const Records& records() const { return records_; }
  bool empty() const { return records_.empty(); }
  void clear();

 private:
  using Run = std::map<int64_t, Iterator>;
  struct FileRuns {
    std::vector<Run> runs;
    std::vector<int64_t> runningMax;  // the largest line of runs 0..k
  };
  FileRuns& runsOf(const char* file);
  void index(FileRuns& file, Iterator record);

  Records records_;
  std::unordered_map<std::string, FileRuns> files_;
  const std::string* lastFile_ = nullptr;  // the file of the last search, and its runs
  FileRuns* lastRuns_ = nullptr;
};
