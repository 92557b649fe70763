// The translation listing: while a source is translated, the scanner's line
// markers, the parser's nesting begins and ends and the diagnostics are
// recorded per source position; write() then lists the source with a line
// number, the nesting level and the include depth in front of every line,
// each message under its line, optionally the lines of included files, cut
// into pages. One process-wide object (CpppListing::instance()); the mode,
// page size, header line and event dump last for the process, the records
// for one source.
//
// Records are kept in the order the listing walks them (ListingIndex), and
// found through an index by file and line. The write walks included files
// with a stack of open files, not by recursion, so the include depth costs
// no stack. Source lines of any length are listed whole (cut into pieces of
// the page width), CR LF sources list without their CR, lines that a source
// no longer has are not listed (their records are still walked, so their
// messages and nesting count), and an included file that cannot be opened
// in mode 2 is walked as in mode 1.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <iosfwd>
#include <string>

#include "Converter/frontend/Library.h"
#include "Converter/frontend/Position.h"
#include "Converter/output/ListingIndex.h"
#include "Converter/output/ListingPager.h"

// "Marlow COMPILER V2.28; BUILT: " and the library's build date and time
// ("Mmm dd yyyy hh:mm:ss"), 50 characters.
std::string compilerBanner();

class CpppListing : public CpppListingHooks {
 public:
  using Clock = std::function<std::time_t()>;

  static CpppListing& instance();

  // A new source: start time now, no records, level and depth 0, no
  // source name; also (re)connects the listing to the front end's hooks.
  void reset();
  void setSourceName(std::string name) { sourceName_ = std::move(name); }
  const std::string& sourceName() const { return sourceName_; }

  // Recording (nothing while the mode is 0).
  void incNestLevel(const CpppPosition& position);
  void decNestLevel(const CpppPosition& position);
  void enterNesting();  // at the scanner's current token position
  void leaveNesting();
  void addMessage(const CpppPosition& position, const std::string& text) override;
  void noteSourceLine(const CpppPosition& from, const CpppPosition& to, int32_t flag);
  void noteInclude(const CpppPosition& from, const CpppPosition& to, int32_t flag);
  static int32_t combineIncludeAction(int32_t a, int32_t b);
  ListingRecord* recordAt(const CpppPosition& position) { return index_.recordAt(position); }
  const ListingIndex::Records& records() const { return index_.records(); }

  // Writes the listing file (through a temporary file renamed over the old
  // one). Nothing, and true, when the mode is 0 or no source name is set;
  // false with error() when the file could not be written.
  bool write(const std::string& fileName);
  const std::string& error() const { return error_; }

  // Settings.
  int32_t mode() const { return mode_; }
  void setMode(int32_t mode) { mode_ = mode; }  // 0 off, 1 main source, 2 with included files
  int32_t pageWidth() const { return width_; }
  void setPageWidth(int32_t width) { width_ = width; }
  int32_t pageHeight() const { return height_; }
  void setPageHeight(int32_t height) { height_ = height; }
  // The banner of the title block; the page header line becomes the banner,
  // as many "-" as the page width exceeds it, and a newline.
  void setBanner(std::string banner);
  const std::string& pageHeaderLine() const { return headerLine_; }
  bool eventDump() const { return eventDump_; }
  void setEventDump(bool on) { eventDump_ = on; }
  void setEventStream(std::ostream* out) { eventOut_ = out; }  // standard output by default
  // With the preprocessor output kept, the first record is that file's.
  void setSkipFirstRecord(bool skip) { skipFirstRecord_ = skip; }
  void setClock(Clock clock);  // for tests; std::time otherwise

  // Every setting as at load, and the records emptied.
  void restoreDefaults();

 private:
  CpppListing();
  bool writeFile(ListingIndex::Iterator& current, bool listLines, ListingPager& pager);
  void dumpEvents(std::ostream& out) const;
  std::string calendarTime(std::time_t when) const;
  void sourceLine(ListingPager& pager, int64_t number, const std::string& text) const;

  ListingIndex index_;
  std::string sourceName_;
  std::time_t startTime_ = 0;
  int32_t level_ = 0;
  int32_t includeDepth_ = 0;
  int32_t mode_ = 0;
  std::string banner_;
  std::string headerLine_;
  int32_t width_ = 79;
  int32_t height_ = 22;
  bool eventDump_ = false;
  std::ostream* eventOut_ = nullptr;
  bool skipFirstRecord_ = false;
  Clock clock_;
  std::string error_;
};
