// The translator's message list: one MessageRecord per emitted diagnostic,
// oldest first. The compile driver copies the entries into its ErrMsg
// records for its callers (the fourth field becoming the column); the
// preprocessor's records are appended with their column in that field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Converter/ErrMsg.h"

struct MessageRecord {
  int32_t kind = 0;    // 1 error or fatal, 0 note or warning, 2 any other severity
  std::string file;    // empty when the message has no position
  int64_t line = 0;    // 0 when the message has no position
  int32_t number = 0;  // catalogue number (or the preprocessor's column)
  std::string text;
};

class MessageList : public std::vector<MessageRecord> {
 public:
  // Appends a record with copies of both texts.
  void add(int32_t kind, const std::string& file, int64_t line, int32_t column, const std::string& text) {
    push_back(MessageRecord{kind, file, line, column, text});
  }
  // Appends every record of a preprocessor chain, first to last (the
  // chain's own texts are zero-terminated within their fields).
  void addChain(const ErrMsgChain* chain) {
    for (; chain; chain = chain->next)
      add(chain->kind, std::string(chain->file, strnlen(chain->file, sizeof chain->file)), chain->line,
          chain->column, std::string(chain->text, strnlen(chain->text, sizeof chain->text)));
  }
  // clear() (from the vector) removes every entry.
};
