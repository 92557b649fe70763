// The numbered diagnostic catalogue. The 239 texts live in messages.txt,
// compiled into the library as a string table and loaded into
// CpppMessageCatalogue when the library loads. formatMessage fills a text's
// printf-style placeholders (%s a text, %d and %i an int) from typed
// arguments, so a mismatched argument can never read past anything; the
// result is cut to 511 characters. reportMessage hands a formatted message to
// the diagnostic under construction with the code "T" and its number (a
// message without a catalogue number gets no code).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

class CpppDiagSink;

using CpppMessageCatalogue = std::map<int32_t, std::string>;

struct CpppMessage {
  std::string text;
  int32_t number = 0;
};

// One argument of a message: a text or an int.
class CpppMessageArg {
 public:
  CpppMessageArg(const char* t) : isText_(true), text_(t ? t : "(null)") {}
  CpppMessageArg(const std::string& t) : isText_(true), text_(t) {}
  CpppMessageArg(int v) : isText_(false), value_(v) {}
  bool isText() const { return isText_; }
  const std::string& text() const { return text_; }
  int value() const { return value_; }

 private:
  bool isText_;
  std::string text_;
  int value_ = 0;
};

void buildMessageCatalogue();
void destroyMessageCatalogue();
const CpppMessageCatalogue& messageCatalogue();

// The text of a number, or "UNDEFINED ERROR".
const char* messageText(int32_t number);

// The severity the raising sites give a message: 2 (warning) for 100 to 105,
// 107 and 108; 4 (fatal) for 500 and 501; 3 (error) otherwise.
int32_t messageSeverity(int32_t number);

CpppMessage formatMessageArgs(int32_t number, std::initializer_list<CpppMessageArg> args);

template <class... Args>
CpppMessage formatMessage(int32_t number, const Args&... args) {
  return formatMessageArgs(number, {CpppMessageArg(args)...});
}

CpppDiagSink& reportMessage(CpppDiagSink& sink, const CpppMessage& message);
