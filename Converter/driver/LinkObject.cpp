// The text of the link object; see LinkObject.h.
#include "Converter/driver/LinkObject.h"

#include <set>
#include <sstream>

#include "Converter/driver/ModuleName.h"
#include "Converter/output/Output.h"

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: std::tolower is undefined for negative values, which a plain char above 127
  // can have.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The functions one object contributes. Both names are set or both are empty, so the code below
// tests only the initialiser.
struct LinkEntry {
  std::string initialiser;  // empty: the object gets no calls
  std::string cleaner;
};

// Chooses the function names by extension. A ".cpp" name goes through moduleName first, while a
// library uses its base name directly with the library kinds; anything else, such as "x.obj",
// yields an empty entry.
LinkEntry entryOf(const std::string& object) {
  SourceNameParts parts = splitSourceName(object);
  if (equalsIgnoringCase(parts.extension, "cpp")) {
    std::string module = moduleName(parts.baseName, parts.extension);
    return {makeCName(module, mangling::kModuleInitialiserKind), makeCName(module, mangling::kModuleCleanerKind)};
  }
  if (equalsIgnoringCase(parts.extension, "lib"))
    return {makeCName(parts.baseName, mangling::kLibraryInitialiserKind),
            makeCName(parts.baseName, mangling::kLibraryCleanerKind)};
  return {};
}

}  // namespace

bool LinkObjectGenerator(const std::string& fileName, std::ostream& fallback, std::vector<std::string>& objects,
                         const std::string& initialiser, const std::string& cleaner,
                         const LinkObjectOptions& options, std::string* error) {
  // Duplicates out, first occurrences in place: by text, then by functions.
  std::vector<std::string> kept;
  // Runs parallel to `kept`: entries[i] belongs to objects[i] after the swap below, so both must
  // grow together.
  std::vector<LinkEntry> entries;
  std::set<std::string, std::less<>> texts, functions;
  for (std::string& object : objects) {
    if (!texts.insert(object).second) continue;
    LinkEntry entry = entryOf(object);
    // The empty test comes first because all objects without calls share the empty name, and a
    // second ".obj" would otherwise be dropped as a duplicate. For A.cpp, a.cpp, x.obj, A.cpp the
    // second falls out here, the fourth by its text, and A.cpp and x.obj remain.
    if (!entry.initialiser.empty() && !functions.insert(entry.initialiser).second) continue;
    kept.push_back(std::move(object));
    entries.push_back(std::move(entry));
  }
  objects = std::move(kept);

  std::ostringstream text;
  text << "extern int init_mempool(void xdata *p, unsigned int size);\n\n";
  // With no objects the text holds just the declaration above and this remark; neither the
  // initialiser nor the cleaner is defined.
  if (objects.empty()) {
    text << "/* no files specified for link */\n";
  } else {
    for (std::size_t i = 0; i < objects.size(); ++i) {
      // Written before the skip below, so objects that get no calls are reported as well.
      if (options.debugOut) *options.debugOut << " debug link: " << objects[i] << '\n';
      if (entries[i].initialiser.empty()) continue;
      text << "void " << entries[i].initialiser << "();\n"
           << "void " << entries[i].cleaner << "();\n";
    }
    if (options.debugOut) *options.debugOut << " debug link: " << objects.size() << " files compiled\n";
    // The pool is set up before the first module initialiser, so constructors that allocate find
    // it ready. The start and length are inserted as given, and the defaults produce
    // init_mempool(0, 0).
    text << "\nvoid " << initialiser << "(void)\n{\n\n"
         << "\tinit_mempool(" << options.poolStart << ", " << options.poolLength << ");\n";
    for (const LinkEntry& entry : entries)
      if (!entry.initialiser.empty()) text << '\t' << entry.initialiser << "();\n";
    text << "}\n\nvoid " << cleaner << "(void)\n{\n\n";
    // Walking backwards mirrors construction: if A.cpp and then b.lib are initialised, b.lib is
    // cleaned first, so a module is cleaned before those initialised ahead of it.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
      if (!entry->initialiser.empty()) text << '\t' << entry->cleaner << "();\n";
    text << "}\n\n";
  }
  if (options.debugOut) options.debugOut->flush();
  // The whole text is already built in memory, so both destinations receive the same content. This
  // branch reports success and leaves *error untouched.
  if (fileName.empty()) {
    fallback << text.str() << std::flush;
    return true;
  }
  return writeFileAtomically(fileName, text.str(), error);
}
