// The sdcc supplement walks the scope tree once without recursion (the tree
// comes from the file), retypes symbols in place (their space and address,
// by which the scope lists are ordered, stay), then reads each module's
// listing. Before a listing's bits are taken its code labels are checked
// against the program's code symbols: a listing left from another build
// would give its bits wrong addresses, so it gives a note instead. Last, the
// link map and the objects it names place the bits of the modules that no
// listing gave (each library is read once however many members it gives).
#include "debug/loader/SdccTables.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "debug/loader/SdccDebugFile.h"
#include "debug/loader/SdccLink.h"
#include "debug/loader/SdccListing.h"
#include "debug/loader/SdccTypes.h"
#include "debug/loader/TableHolder.h"

namespace {

constexpr char kSdccModule[] = "OTHER_SDCC_STUFF";
constexpr std::uintmax_t kLongestFile = 64u << 20;  // bytes; sdcc's largest listings are a few MB

// The scopes of the tree, parents before children.
std::vector<TModuleElement*> AllScopes(TModuleElement* root) {
  std::vector<TModuleElement*> scopes;
  for (TModuleElement* top = root; top != nullptr; top = top->next) scopes.push_back(top);
  for (std::size_t i = 0; i < scopes.size(); ++i)
    for (TModuleElement* child = scopes[i]->child; child != nullptr; child = child->next) scopes.push_back(child);
  return scopes;
}

// sdcc's __sfr16 __at(0xHHLL): the SFRs of the high and the low byte.
bool IsSfrPair(uint32_t address) { return address > 0xFF && address <= 0xFFFF && (address & 0x80) && (address & 0x8000); }

void Retype(TTableHolder& holder, const std::vector<TModuleElement*>& scopes) {
  if (holder.typeTable == nullptr) return;
  std::unordered_set<uint32_t> procedureStarts;
  for (const TModuleElement* scope : scopes)
    if (scope->scopeKind == SK_PROCEDURE) procedureStarts.insert(scope->start);
  TTypeElement* byte = holder.typeTable->Pred_type_pointer(T_BYTE);
  TTypeElement* word = holder.typeTable->Pred_type_pointer(T_UINT);
  for (TModuleElement* scope : scopes)
    for (TSymbolElement* symbol = scope->symbols; symbol != nullptr; symbol = symbol->next) {
      const int code = symbol->type != nullptr ? static_cast<int>(symbol->type->TypeCode()) : -1;
      if (symbol->space == LOC_CODE && code == T_CODELABEL && procedureStarts.count(symbol->address) == 0)
        symbol->type = byte;
      else if (symbol->space == LOC_DATA && IsSfrPair(symbol->address))
        symbol->type = word;
    }
}

// The whole file, or nothing with a note when it is there but cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text, std::string& problem) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kLongestFile) {
    problem = error ? "cannot be read" : "larger than 64 MB";
    return false;
  }
  // One read of the size the file has (a library of sdcc's is 400 KB; a
  // character at a time took most of a load's time): a file that shrank
  // since gives what it still holds.
  std::ifstream in(path, std::ios::binary);
  text.resize(static_cast<std::size_t>(size));
  in.read(text.data(), static_cast<std::streamsize>(size));
  if (in.bad() || (!in && !in.eof())) {
    problem = "cannot be read";
    return false;
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

std::unordered_map<std::string, uint32_t> CodeSymbols(const TModuleElement& scope) {
  std::unordered_map<std::string, uint32_t> named;
  for (const TSymbolElement* symbol = scope.symbols; symbol != nullptr; symbol = symbol->next)
    if (symbol->space == LOC_CODE) named.emplace(std::string(symbol->name.view()), symbol->address);
  return named;
}

std::unordered_set<std::string> Names(const TModuleElement& scope) {
  std::unordered_set<std::string> names;
  for (const TSymbolElement* symbol = scope.symbols; symbol != nullptr; symbol = symbol->next)
    names.emplace(symbol->name.view());
  return names;
}

// A code label of the listing (or the map: `file` names which) at another
// address than the program's symbol of that name; empty when every label
// that the program names agrees.
std::string Disagreement(const std::vector<ListedLabel>& labels, const std::unordered_map<std::string, uint32_t>& global,
                         const std::unordered_map<std::string, uint32_t>& module, const char* file = "listing") {
  for (const ListedLabel& label : labels) {
    auto found = module.find(label.name);
    if (found == module.end()) found = global.find(label.name);
    if (found == global.end() || found->second == label.address) continue;
    char text[160];
    std::snprintf(text, sizeof text, "%s at 0x%04X in the %s, 0x%04X in the program: not this program's %s",
                  label.name.c_str(), static_cast<unsigned>(label.address), file, static_cast<unsigned>(found->second),
                  file);
    return text;
  }
  return {};
}

void AddBits(TTableHolder& holder, TModuleElement& root, TModuleElement& module, const SdccListing& listing,
             std::unordered_set<std::string>& globalNames) {
  TSymbolTable& symbols = *holder.symbolTable;
  TTypeElement* bitType = holder.typeTable != nullptr ? holder.typeTable->Pred_type_pointer(T_BIT) : nullptr;
  std::unordered_map<std::string, TModuleElement*> functions;
  for (TModuleElement* child = module.child; child != nullptr; child = child->next)
    if (child->scopeKind == SK_PROCEDURE) functions.emplace(child->name, child);
  std::unordered_map<const TModuleElement*, std::unordered_set<std::string>> taken;
  for (const ListedBit& bit : listing.bits) {
    TModuleElement* scope = &root;
    if (bit.scope == ListedScope::Module) scope = &module;
    if (bit.scope == ListedScope::Function) {
      auto found = functions.find(bit.function);
      if (found == functions.end()) continue;  // a function the program's tables do not hold
      scope = found->second;
    }
    std::unordered_set<std::string>& names =
        scope == &root ? globalNames : taken.try_emplace(scope, Names(*scope)).first->second;
    if (!names.insert(bit.name).second) continue;  // the OMF file has it (an absolute bit)
    const uint32_t word = scope == &root ? 0 : scope->scopeId;
    const uint32_t symbolClass = scope == &root ? 0 : 1;
    if (symbols.AddSymbolToScope(*scope, bit.name, word, symbolClass, LOC_BIT, bit.address, bitType) != EC_OK) return;
  }
}

// The bits of modules that have no listing (library modules), placed from
// the program's link map PROGRAM.map and the object files it names (a
// module's part of BSEG follows the parts of the objects linked before it).
// Only bits with sdcc's debug names are taken, and a static one only where
// the program's tables hold its module. A map of another build (a code
// label elsewhere than the program's), an object that cannot be read or
// parts that do not add up to the map's BSEG give a note and no bits; an
// object file (not a library) that is not there gives one only when a
// module of the tables (`unlisted`) has no listing: the objects are often
// deleted after a build whose modules' bits the listings give.
void AddLinkedBits(TTableHolder& holder, TModuleElement& root, const std::filesystem::path& program,
                   const std::unordered_map<std::string, uint32_t>& globalCode,
                   std::unordered_set<std::string>& globalNames, bool unlisted, std::vector<std::string>& notes) {
  const std::filesystem::path mapPath = std::filesystem::path(program).replace_extension(".map");
  const std::string file = mapPath.filename().string();
  std::string text, problem;
  if (!ReadWholeFile(mapPath, text, problem)) {
    if (!problem.empty()) notes.push_back(file + ": " + problem);
    return;
  }
  SdccLinkMap map;
  if (!ReadSdccMap(text, map, problem)) {
    notes.push_back(file + ": " + problem);
    return;
  }
  if (!map.hasBitArea || map.bitLength == 0) return;  // a program without bits
  if (problem = Disagreement(map.codeLabels, globalCode, {}, "map"); !problem.empty()) {
    notes.push_back(file + ": " + problem);
    return;
  }
  std::unordered_map<std::string, std::string> files;  // by path: a library is read once for all its members
  std::vector<std::pair<SdccObjectBits, uint32_t>> parts;  // each object's bits and its part's start
  uint32_t next = map.bitStart;
  for (const LinkedObject& linked : map.objects) {
    std::filesystem::path path(linked.file);
    if (path.is_relative()) path = mapPath.parent_path() / path;
    const std::string named = linked.member.empty() ? linked.file : linked.file + "(" + linked.member + ")";
    auto [entry, fresh] = files.try_emplace(path.string());
    if (fresh && !ReadWholeFile(path, entry->second, problem)) {
      if (problem.empty() && linked.member.empty() && !unlisted) return;
      notes.push_back(file + ": " + named + (problem.empty() ? std::string(" is not there") : ": " + problem) +
                      ": the bits of modules without a listing are not placed");
      return;
    }
    std::string_view object = entry->second;
    if (!linked.member.empty() && !ArchiveMember(entry->second, linked.member, object, problem)) {
      notes.push_back(file + ": " + named + ": " + problem);
      return;
    }
    SdccObjectBits bits;
    if (!ReadSdccObject(object, bits, problem)) {
      notes.push_back(file + ": " + named + ": " + problem);
      return;
    }
    parts.emplace_back(std::move(bits), next);
    next += parts.back().first.bitSize;
  }
  if (next - map.bitStart != map.bitLength) {
    notes.push_back(file + ": its objects hold " + std::to_string(next - map.bitStart) + " bits, its BSEG " +
                    std::to_string(map.bitLength) + ": not this program's objects");
    return;
  }
  std::unordered_map<std::string, TModuleElement*> modules;
  for (TModuleElement* module = root.next; module != nullptr; module = module->next)
    if (module->scopeKind == SK_MODULE) modules.emplace(module->name, module);
  for (const auto& [bits, start] : parts) {
    auto found = modules.find(bits.module);
    TModuleElement* module = found != modules.end() ? found->second : nullptr;
    SdccListing placed;
    for (const ObjectBit& symbol : bits.bits) {
      ListedBit bit;
      std::string_view owner;
      if (SplitDebugName(symbol.symbol, bit, owner, problem) != DebugNameForm::Bit) continue;
      if (bit.scope != ListedScope::Global && (module == nullptr || owner != bits.module)) continue;
      bit.address = start + symbol.offset;
      placed.bits.push_back(std::move(bit));
    }
    AddBits(holder, root, module != nullptr ? *module : root, placed, globalNames);
  }
}

// Whether a symbol of `space` is where a record of the space letter puts
// its variable: code for D, the data spaces for E, G (internal RAM), F and
// P (external RAM). Registers, stacks, bits and SFRs have no variable of
// a debug type here.
bool SpaceFits(char letter, LOCATE space) {
  switch (letter) {
    case 'D': return space == LOC_CODE;
    case 'E':
    case 'G': return space == LOC_DATA || space == LOC_IDATA;
    case 'F':
    case 'P': return space == LOC_XDATA || space == LOC_PDATA;
    default: return false;
  }
}

// The symbols of each scope by name, made on a scope's first use, so that
// typing a program's variables is linear in their number.
class ScopeNames {
 public:
  // The first symbol of the record's name in the scope whose space fits
  // the record's, when it is still a byte (the OMF file types every
  // variable so).
  TSymbolElement* UntypedSymbol(TModuleElement& scope, const CdbSymbol& record) {
    auto [slot, fresh] = names_.try_emplace(&scope);
    if (fresh)
      for (TSymbolElement* symbol = scope.symbols; symbol != nullptr; symbol = symbol->next)
        slot->second[std::string(symbol->name.view())].push_back(symbol);
    auto found = slot->second.find(record.name);
    if (found == slot->second.end()) return nullptr;
    for (TSymbolElement* symbol : found->second)
      if (SpaceFits(record.space, symbol->space))
        return symbol->type != nullptr && symbol->type->TypeCode() == T_BYTE ? symbol : nullptr;
    return nullptr;
  }
  // The procedure of the name among the module's scopes.
  TModuleElement* Procedure(TModuleElement& module, const std::string& name) {
    auto [slot, fresh] = procedures_.try_emplace(&module);
    if (fresh)
      for (TModuleElement* child = module.child; child != nullptr; child = child->next)
        if (child->scopeKind == SK_PROCEDURE) slot->second.emplace(child->name, child);
    auto found = slot->second.find(name);
    return found != slot->second.end() ? found->second : nullptr;
  }

 private:
  std::unordered_map<const TModuleElement*, std::unordered_map<std::string, std::vector<TSymbolElement*>>> names_;
  std::unordered_map<const TModuleElement*, std::unordered_map<std::string, TModuleElement*>> procedures_;
};

// The variables and code tables (global, module-static and function-static
// ones) take the types the program's debug file gives them: integers,
// floats, pointers, arrays, structs and unions; a type it cannot give (a
// long long, a size that disagrees) leaves the byte. A debug file that is
// there but bad gives a note and changes nothing.
void TypeSymbols(TTableHolder& holder, TModuleElement* root, const std::filesystem::path& debugFile,
                 std::vector<std::string>& notes) {
  if (holder.typeTable == nullptr) return;
  const std::string file = debugFile.filename().string();
  std::string text, problem;
  if (!ReadWholeFile(debugFile, text, problem)) {
    if (!problem.empty()) notes.push_back(file + ": " + problem);
    return;
  }
  std::vector<CdbSymbol> records;
  std::vector<CdbStruct> structs;
  if (!ReadSdccDebugFile(text, records, structs, problem)) {
    notes.push_back(file + ": " + problem);
    return;
  }
  SdccTypes types(*holder.typeTable, structs);
  ScopeNames names;
  std::unordered_map<std::string, TModuleElement*> modules;
  for (TModuleElement* module = root->next; module != nullptr; module = module->next)
    if (module->scopeKind == SK_MODULE) modules.emplace(module->name, module);
  for (const CdbSymbol& record : records) {
    if (!SpaceFits(record.space, LOC_CODE) && !SpaceFits(record.space, LOC_DATA) && !SpaceFits(record.space, LOC_XDATA))
      continue;
    TModuleElement* scope = root;
    if (record.scope != 'G') {
      // F: the module; L: "module.function", a function of the module.
      const std::size_t dot = record.scope == 'L' ? record.owner.find('.') : std::string::npos;
      auto found = modules.find(record.owner.substr(0, dot));
      if (found == modules.end() || (record.scope == 'L' && dot == std::string::npos)) continue;
      scope = found->second;
      if (record.scope == 'L') scope = names.Procedure(*scope, record.owner.substr(dot + 1));
      if (scope == nullptr) continue;
    }
    TSymbolElement* symbol = names.UntypedSymbol(*scope, record);
    if (symbol == nullptr) continue;
    // Struct tags are the module's whose records these are.
    if (TTypeElement* type = types.TypeOf(record.module, record.type)) symbol->type = type;
  }
}

}  // namespace

bool IsSdccTables(const TTableHolder& holder) {
  if (holder.symbolTable == nullptr) return false;
  for (const TModuleElement* top = holder.symbolTable->Root(); top != nullptr; top = top->next)
    if (top->name == kSdccModule) return true;
  return false;
}

void SupplementSdccTables(TTableHolder& holder, const std::string& program, std::vector<std::string>& notes) {
  if (!IsSdccTables(holder)) return;
  TModuleElement* root = holder.symbolTable->Root();
  Retype(holder, AllScopes(root));
  const std::filesystem::path folder = std::filesystem::path(program).parent_path();
  TypeSymbols(holder, root, std::filesystem::path(program).replace_extension(".cdb"), notes);
  const std::unordered_map<std::string, uint32_t> globalCode = CodeSymbols(*root);
  std::unordered_set<std::string> globalNames = Names(*root);
  int unlisted = 0;  // modules of the tables without a listing whose bits were taken
  for (TModuleElement* module = root->next; module != nullptr; module = module->next) {
    if (module->scopeKind != SK_MODULE || module->name.empty() || module->name == kSdccModule) continue;
    const std::string file = module->name + ".rst";
    std::string text, problem;
    ++unlisted;  // until its bits are taken
    if (!ReadWholeFile(folder / file, text, problem)) {
      if (!problem.empty()) notes.push_back(file + ": " + problem);
      continue;
    }
    SdccListing listing;
    if (!ReadSdccListing(text, listing, problem)) {
      notes.push_back(file + ": " + problem);
      continue;
    }
    if (listing.module != module->name) {
      notes.push_back(file + ": the listing of module " + listing.module + ", not of " + module->name);
      continue;
    }
    if (problem = Disagreement(listing.codeLabels, globalCode, CodeSymbols(*module)); !problem.empty()) {
      notes.push_back(file + ": " + problem);
      continue;
    }
    AddBits(holder, *root, *module, listing, globalNames);
    --unlisted;
  }
  AddLinkedBits(holder, *root, program, globalCode, globalNames, unlisted > 0, notes);
}
