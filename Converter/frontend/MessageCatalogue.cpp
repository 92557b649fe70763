// The diagnostic catalogue and message formatting; see MessageCatalogue.h.
#include "Converter/frontend/MessageCatalogue.h"

#include <string>

#include "Converter/frontend/Diag.h"
#include "platform/Resources.h"

// Turns message numbers into diagnostic text. The string table is copied into one heap-allocated
// map that the lookups share; formatting fills the placeholders of the text found, and reporting
// passes the result to a sink. Before the map is built and after it is destroyed, lookups see an
// empty map, so a number gives the fallback text.
const platform::StringTable& CpppMessageTexts();  // generated from messages.txt

namespace {

CpppMessageCatalogue* catalogue = nullptr;

constexpr std::size_t kFormattedLimit = 511;
constexpr const char* kUndefined = "UNDEFINED ERROR";

}  // namespace

void buildMessageCatalogue() {
  if (!catalogue) catalogue = new CpppMessageCatalogue;
  const platform::StringTable& table = CpppMessageTexts();
  // emplace leaves an existing key alone, so a repeated id keeps its first text.
  for (std::size_t i = 0; i < table.count; ++i)
    catalogue->emplace(static_cast<int32_t>(table.entries[i].id),
                       std::string(table.entries[i].text, table.entries[i].length));
}

void destroyMessageCatalogue() {
  delete catalogue;
  // Null sends later lookups to the empty map instead of freed memory, and lets a new build
  // allocate again.
  catalogue = nullptr;
}

const CpppMessageCatalogue& messageCatalogue() {
  static const CpppMessageCatalogue none;
  return catalogue ? *catalogue : none;
}

const char* messageText(int32_t number) {
  const CpppMessageCatalogue& table = messageCatalogue();
  auto it = table.lower_bound(number);
  if (it == table.end() || it->first > number) return kUndefined;
  // This points into the map's own string, so it is valid only until destroyMessageCatalogue runs.
  return it->second.c_str();
}

int32_t messageSeverity(int32_t number) {
  if ((number >= 100 && number <= 105) || (number >= 107 && number <= 111)) return 2;
  if (number == 500 || number == 501) return 4;
  return 3;
}

CpppMessage formatMessageArgs(int32_t number, std::initializer_list<CpppMessageArg> args) {
  const char* text = messageText(number);
  const CpppMessageArg* next = args.begin();
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p != '%' || p[1] == '\0') {
      out += *p;
      continue;
    }
    char conversion = p[1];
    if (conversion == '%') {
      out += '%';
      ++p;
      continue;
    }
    // Just the '%' is copied here and the letter follows on the next pass: "%x" stays "%x" and
    // uses up no argument.
    if (conversion != 's' && conversion != 'd' && conversion != 'i') {
      out += *p;
      continue;
    }
    ++p;
    if (next == args.end()) {  // a missing argument leaves its placeholder visible
      out += '%';
      out += conversion;
      continue;
    }
    // The argument's type decides the output, not the letter: a text given for %d goes in as text.
    out += next->isText() ? next->text() : std::to_string(next->value());
    ++next;
  }
  if (out.size() > kFormattedLimit) out.resize(kFormattedLimit);
  return CpppMessage{out, number};
}

CpppDiagSink& reportMessage(CpppDiagSink& sink, const CpppMessage& message) {
  // A message of the translator's own, outside the catalogue, has no
  // number to print ("T0" would name none).
  if (message.number <= 0) return sink.appendText(message.text);
  std::string code = "T";
  code += std::to_string(message.number);
  sink.setCode(code, message.number);
  return sink.appendText(message.text);
}
