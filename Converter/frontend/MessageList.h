// The translator's message list: one MessageRecord per emitted diagnostic,
// oldest first. The compile driver copies the entries into its ErrMsg
// records for its callers (the fourth field becoming the column); the
// preprocessor's records are appended with their column in that field.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Converter/ErrMsg.h"

struct MessageRecord {
  int32_t kind = 0;    // 1 error or fatal, 0 note or warning, 2 any other severity
  std::string file;    // empty when the message has no position
  int64_t line = 0;    // 0 when the message has no position
  int32_t number = 0;  // catalogue number (or the preprocessor's column)
  std::string text;
  bool shown = false;  // already printed on the translator's diagnostics output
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
  // Copies the oldest min(size, max) entries into `records` and returns
  // how many; 0 for a null array or max <= 0. `file` and `text` get at most
  // 259 characters and zero fill up to 260 bytes; the rest of `text` is
  // left as it was. The list is not changed.
  int copyOut(ErrMsg* records, int max) const {
    if (!records || max <= 0) return 0;
    const size_t count = std::min(size(), static_cast<size_t>(max));
    for (size_t i = 0; i < count; ++i) {
      const MessageRecord& entry = (*this)[i];
      ErrMsg& record = records[i];
      record.kind = entry.kind;
      // The record's field has 32 bits: a line beyond them (after a
      // "#line 2147483647") is handed out as the largest it holds, never
      // as a negative one.
      record.line = static_cast<int32_t>(std::clamp<int64_t>(entry.line, 0, INT32_MAX));
      record.column = entry.number;
      copyField(record.file, entry.file);
      copyField(record.text, entry.text);
    }
    return static_cast<int>(count);
  }
  // clear() (from the vector) removes every entry.

 private:
  static constexpr size_t kCopiedField = 260;  // bytes of `file` and `text` a copy writes
  static void copyField(char* field, const std::string& text) {
    const size_t length = std::min(text.size(), kCopiedField - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, kCopiedField - length);
  }
};
