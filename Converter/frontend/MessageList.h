// The translator's message list: one MessageRecord per emitted diagnostic,
// oldest first. The compile driver copies the entries into its ErrMsg
// records for its callers (the fourth field becoming the column); the
// preprocessor's records are appended with their column in that field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MessageRecord {
  int32_t kind = 0;    // 1 error or fatal, 0 note or warning, 2 any other severity
  std::string file;    // empty when the message has no position
  int64_t line = 0;    // 0 when the message has no position
  int32_t number = 0;  // catalogue number (or the preprocessor's column)
  std::string text;
};

using MessageList = std::vector<MessageRecord>;
