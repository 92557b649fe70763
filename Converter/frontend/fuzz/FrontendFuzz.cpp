// Fuzz target of the front end: the input is preprocessed EC++ text (line
// markers, pragma lines and assembler text included). Each input is parsed
// in a freshly reloaded library, as if the library had just been loaded;
// when a tree comes out it is dumped as text and as HTML, its marks are
// cleared, it is copied, and both trees are freed. The unload at the next
// reload frees whatever the parse left registered.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>

#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/Parser.h"

namespace {

// Takes every character and keeps none: the dumps format their output in
// full, and nothing piles up.
class DiscardingBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CpppLibrary::reload();
  DiscardingBuffer discard;
  std::ostream out(&discard);
  std::string text(reinterpret_cast<const char*>(data), size);
  CpppParser holder;
  {
    CpppDiag diag(out);
    CpppParser::parseText(holder, CpppDiagSink(&diag), text, "fuzz.c");
  }
  if (holder.root) {
    holder.dumpText(out);
    holder.dumpHtml(out);
    holder.clearDumpMarks();
    CpppAst::deleteNode(holder.root->copyTree());
    holder.releaseTree();
  }
  return 0;
}
