// A string table built in a test from (id, text) pairs, so that the queries
// can be run on records the built-in table does not hold (malformed escapes,
// over-long names, missing strings).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Resources.h"

class FixtureTable {
 public:
  explicit FixtureTable(std::map<uint32_t, std::string> strings) : strings_(std::move(strings)) {
    for (const auto& [id, text] : strings_) entries_.push_back({id, text.c_str(), text.size()});
    table_ = {entries_.data(), entries_.size()};
  }
  FixtureTable(const FixtureTable&) = delete;
  FixtureTable& operator=(const FixtureTable&) = delete;

  const platform::StringTable& table() const { return table_; }

 private:
  std::map<uint32_t, std::string> strings_;
  std::vector<platform::StringEntry> entries_;
  platform::StringTable table_{};
};
