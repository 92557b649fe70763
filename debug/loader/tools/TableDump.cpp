// The table dump: scopes in tree order (a module line before each module),
// each scope's symbols after it, then lines in address order, files and the
// occupied code ranges. Addresses are hexadecimal, unset ones 0xFFFFFFFF.
#include "debug/loader/tools/TableDump.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/ResultNames.h"

namespace {

std::string Hex(uint32_t value) {
  // The longest result is 0xFFFFFFFF, ten characters and the terminator, so 16 bytes are enough.
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string NameOr(const std::string& name, const char* none) { return name.empty() ? none : name; }

// Siblings are taken in the loop and children by recursion, so the call depth follows the nesting
// of scopes and not their number. A null scope prints nothing.
void DumpScope(const TModuleElement* scope, std::ostream& out) {
  for (; scope != nullptr; scope = scope->next) {
    if (scope->scopeKind == SK_MODULE && scope->parent == nullptr) out << "module " << NameOr(scope->name, "-") << "\n";
    out << "scope " << NameOr(scope->name, "-") << " " << Hex(scope->start) << " " << Hex(scope->end) << "\n";
    for (const TSymbolElement* symbol = scope->symbols; symbol != nullptr; symbol = symbol->next) {
      std::string type;
      // A symbol without a type leaves the string empty and prints as a dash.
      if (symbol->type != nullptr) symbol->type->Type(type);
      while (!type.empty() && type.back() == ' ') type.pop_back();
      out << "symbol " << NameOr(symbol->name, "UNKNOWN") << " " << symbol->space << " " << Hex(symbol->address)
          << " " << (type.empty() ? "-" : type) << "\n";
    }
    DumpScope(scope->child, out);
  }
}

}  // namespace

// Any table may be absent, as after a failed load, and is then left out. Lines also need the
// symbol table, because they store a module id and not a name.
void DumpTables(TLoader& loader, std::ostream& out) {
  TTableHolder& holder = loader.holder;
  if (holder.symbolTable != nullptr) {
    DumpScope(holder.symbolTable->Root(), out);
    if (holder.lineTable != nullptr) {
      for (const TLineElement* line = holder.lineTable->head_line_address; line != nullptr; line = line->nextAddress) {
        const char* module = nullptr;
        // Modules are siblings at the top level, so children need no search. Without a match the
        // name stays null and prints as a dash.
        for (const TModuleElement* scope = holder.symbolTable->Root(); scope != nullptr; scope = scope->next)
          if (scope->scopeId == line->moduleId) module = scope->name.c_str();
        out << "line " << (module != nullptr && *module != '\0' ? module : "-") << " " << line->LineNumber() << " "
            << Hex(line->address) << "\n";
      }
    }
  }
  if (holder.fileTable != nullptr)
    for (const TFileElement* file = holder.fileTable->First(); file != nullptr; file = file->next)
      out << "file " << NameOr(file->name, "-") << "\n";
  if (holder.frameTable != nullptr)
    for (const TFrameElement* frame = holder.frameTable->First(); frame != nullptr; frame = frame->next)
      out << "frame " << Hex(frame->start) << " " << Hex(frame->end) << "\n";
}

const char* ResultName(ERRORCODE result) { return results::Name(result); }

std::string ResultLine(ERRORCODE result) {
  return "result " + results::Text(result);
}

void CodeImage::Clear() {
  // Addresses that no block writes read as 0xFF afterwards.
  std::memset(bytes, 0xFF, sizeof bytes);
  delivered = outside = 0;
}

CodeImage& TheCodeImage() {
  // Filled once, on first use; later callers share the same image and its counts until Clear is
  // called.
  static CodeImage image = [] {
    CodeImage fresh;
    fresh.Clear();
    return fresh;
  }();
  return image;
}

ERRORCODE CodeImageSink(LOCATE, uint32_t address, int32_t length, unsigned char* bytes) {
  CodeImage& image = TheCodeImage();
  for (int32_t i = 0; i < length; ++i) {
    // The sum is made in 64 bits: 0xFFFFFFFF + 1 would wrap to 0 in 32 bits and overwrite the
    // first byte. Here it counts as outside, as a banked address such as 0x28000 does.
    uint64_t at = uint64_t{address} + static_cast<uint32_t>(i);
    ++image.delivered;
    if (at > 0xFFFF) ++image.outside;
    else image.bytes[at] = bytes[i];
  }
  return EC_OK;
}
