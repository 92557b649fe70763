// The Convert vectors and the call through dlopen. The vector is a list of
// strings of any length: the include folders and misc controls need as many
// entries as they hold.
#include "ide/project/EcppConvert.h"

#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>

#include "ide/project/CommandFiles.h"

namespace ide {

namespace {

// Builds the argument lists for an EC++ compile and for the prelink, and runs such a list through
// a library loaded for that one call. Both list builders begin with Head, which yields nothing
// when c51.exe cannot be found, and then share the helpers for include folders and back-end
// controls, so the two steps get the same options. CallConvert knows nothing of the settings: it
// takes a finished list and returns the library's result, its message records and a failure text.
bool IsRegular(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string WithSeparator(const std::string& folder) {
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder;
  return folder + "/";
}

bool EqualsNoCase(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// Compares only as many characters as b has; a shorter text does not match, because its terminator
// differs.
bool StartsNoCase(const std::string& a, const char* b) {
  return ::strncasecmp(a.c_str(), b, std::char_traits<char>::length(b)) == 0;
}

// The common head; nothing when c51.exe is missing.
std::optional<std::vector<std::string>> Head(const EcppVectorInput& in) {
  // The first entry takes the program-name place that argv[0] has on a command line.
  std::vector<std::string> v = {"Sorrel.exe", "-FIRSTPATH:" + in.env.m_strBinaries, "-BE:KEILC51"};
  if (FindNoCase(in.env.m_strBinaries, "c51.exe").empty()) return std::nullopt;
  v.push_back("-O:" + in.objectFolder);
  v.push_back("-NOHASH");
  return v;
}

// The input is taken by value so that trimming the Include text changes a copy and not the
// caller's folders.
void AddIncludes(std::vector<std::string>& v, CCommonPrjSettings& s, EcppVectorInput in) {
  TrimInPlace(in.env.m_strInclude);
  const std::string joined = in.env.m_strInclude + ";" + s.c51.includePaths;
  // A lone separator means that both lists are empty.
  if (joined == ";") return;
  std::size_t pos = 0;
  // "/k/inc" joined with "a; b" gives -I/k/inc, -Ia and -Ib: blanks after a semicolon are skipped,
  // and a semicolon at the very end adds no entry.
  while (pos < joined.size()) {
    std::size_t end = joined.find(';', pos);
    if (end == std::string::npos) end = joined.size();
    v.push_back("-I" + joined.substr(pos, end - pos));
    pos = end + 1;
    while (pos < joined.size() && joined[pos] == ' ') ++pos;
  }
}

// Covers much the same options as BuildC51ControlString, but as separate entries with the -CC
// prefix and no trailing blanks. A new compiler option has to be added in both places to reach
// both outputs.
void AddBackEndControls(std::vector<std::string>& v, CCommonPrjSettings& s) {
  if (s.target.memoryModel == 1) v.push_back("-CCCOMPACT");
  if (s.target.memoryModel == 2) v.push_back("-CCLARGE");
  if (s.target.codeRomSize == 0) v.push_back("-CCROM(SMALL)");
  if (s.target.codeRomSize == 1) v.push_back("-CCROM(COMPACT)");
  if (s.c51.warningLevel == 0 || s.c51.warningLevel == 1) {
    v.push_back("-CCWARNINGLEVEL(" + std::to_string(s.c51.warningLevel) + ")");
  }
  const std::string optimize = OptimizeControl(s.c51.optimizeLevel, s.c51.optimizeEmphasis);
  if (!optimize.empty()) v.push_back("-CC" + optimize);
  if (s.c51.globalRegisterColoring) v.push_back("-CCREGFILE(.\\" + s.output.executableName + ".orc)");
  if (s.c51.keepVariableOrder) v.push_back("-CCORDER");
  if (!s.c51.ansiIntegerPromotion) v.push_back("-CCNOINTPROMOTE");
  if (s.c51.floatFuzzy != 3 && s.c51.floatFuzzy != 8) {
    v.push_back("-CCFLOATFUZZY(" + std::to_string(s.c51.floatFuzzy) + ")");
  }
  if (s.c51.noAbsoluteRegisters) v.push_back("-CCNOAREGS");
  if (!s.c51.interruptVectors) {
    v.push_back("-CCNOINTVECTOR");
  } else if (s.c51.interruptVectorAddress != 0) {
    // Uses the stored number, not the page's text, and writes it in decimal: 0x4000 becomes
    // -CCINTVECTOR(16384).
    v.push_back("-CCINTVECTOR(" + std::to_string(s.c51.interruptVectorAddress) + ")");
  }
  if (s.target.useMultipleDptr) v.push_back("-CCMODP2");
  for (std::string& entry : MiscControlEntries(TrimInPlace(s.c51.miscControls))) v.push_back(std::move(entry));
  if (!s.c51.define.empty()) v.push_back("-CCDEFINE(" + s.c51.define + ")");
  if (s.output.debugInfo) {
    v.push_back("-CCDEBUG");
    v.push_back("-CCOBJECTEXTEND");
  }
  if (s.output.browseInfo) v.push_back("-CCBROWSE");
  const ListingOptions& l = s.listing;
  // With the C listing off, none of these entries is added, the page size included. A width of 100
  // gives -LISTWIDTH:100.
  if (l.cListing) {
    v.push_back("-LIST");
    if (l.cAssemblyCode) v.push_back("-CODE");
    if (l.cIncludeFiles) v.push_back("-LISTMOD:INC");
    if (l.cSymbols) v.push_back("-CCSYMBOLS");
    if (!l.cConditional) v.push_back("-CCNOCOND");
    if (l.pageWidth != 120) v.push_back("-LISTWIDTH:" + std::to_string(l.pageWidth));
    if (l.pageLength != 65) v.push_back("-LISTHEIGHT:" + std::to_string(l.pageLength));
  }
}

}  // namespace

double C51VersionNumber(const std::string& versionText) {
  // A text shorter than three characters is used whole. "10.1" is cut to "10." and gives 10; a
  // text that does not start with a number gives 0.
  const std::string head = versionText.substr(0, 3);
  char* end = nullptr;
  const double value = std::strtod(head.c_str(), &end);
  return end == head.c_str() ? 0 : value;
}

std::string FindNoCase(const std::string& folder, const std::string& name) {
  // An empty folder stands for the current one. Passed on as it is, WithSeparator would turn it
  // into "/", the root.
  const std::string base = WithSeparator(folder.empty() ? "." : folder);
  // The exact spelling is tried first, which saves the scan and wins when several files differ
  // only in case.
  if (IsRegular(base + name)) return base + name;
  DIR* dir = ::opendir(base.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0 && IsRegular(base + entry->d_name)) {
      // The path is copied because the entry belongs to the directory stream and is gone after
      // closedir.
      found = base + entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::vector<std::string> MiscControlEntries(const std::string& misc) {
  std::vector<std::string> entries;
  std::size_t pos = 0;
  while (pos < misc.size()) {
    // A quote before the word's first blank keeps the quoted part, blanks
    // and all, in the word; a quote in a later word leaves this one alone.
    std::size_t end;
    const std::size_t quote = misc.find('"', pos);
    const std::size_t blank = misc.find(' ', pos);
    // For -ECD"a b" X the quote at 4 comes before the blank at 6, so the word runs through the
    // second quote at 8 and stays whole. Without a second quote it takes the rest of the text.
    if (quote != std::string::npos && (blank == std::string::npos || quote < blank)) {
      const std::size_t second = misc.find('"', quote + 1);
      end = second == std::string::npos ? misc.size() : second + 1;
    } else {
      end = misc.find(' ', pos);
      if (end == std::string::npos) end = misc.size();
    }
    const std::string word = misc.substr(pos, end - pos);
    pos = end + 1;  // the character behind the word, whatever it is
    while (pos < misc.size() && misc[pos] == ' ') ++pos;
    // A leading blank yields an empty word, which is dropped here. The position has already moved
    // on, so skipping a word cannot stall the loop.
    if (word.empty() || EqualsNoCase(word, "-ECSAVEPP")) continue;
    // Words with the -EC prefix go to the translator without it, as -ECD becomes -D; others get
    // -CC in front. PP, PREPRINT and SRC are dropped, in this exact spelling only.
    if (StartsNoCase(word, "-EC")) {
      entries.push_back("-" + word.substr(3));
    } else if (word != "PP" && word != "PREPRINT" && word != "SRC") {
      entries.push_back("-CC" + word);
    }
  }
  return entries;
}

std::optional<std::vector<std::string>> CompileEcppVector(CCommonPrjSettings& s, const EcppVectorInput& in,
                                                          const std::string& source) {
  std::optional<std::vector<std::string>> v = Head(in);
  if (!v) return v;
  v->push_back(source);
  // The small margin absorbs binary rounding of the decimal fraction, so 6.2 passes and 6.1 does
  // not.
  if (in.c51Version >= 6.2 - 1e-9) v->push_back("-CCNOPREPROCESS");
  AddIncludes(*v, s, in);
  AddBackEndControls(*v, s);
  // The class view reads the browse files the translator writes with -BCLASS.
  if (s.output.browseInfo) v->push_back("-BCLASS");
  v->push_back("-SYM");
  return v;
}

std::optional<std::vector<std::string>> PrelinkEcppVector(CCommonPrjSettings& s, const EcppVectorInput& in,
                                                          const std::vector<std::string>& ecppInputs) {
  std::optional<std::vector<std::string>> v = Head(in);
  if (!v) return v;
  // The brackets make the choice of prefix happen before the name is joined on, giving for example
  // -LLINK:prog.
  v->push_back((s.output.createLibrary ? "-LLIB:" : "-LLINK:") + s.output.executableName);
  if (in.c51Version >= 6.2 - 1e-9) v->push_back("-CCNOPREPROCESS");
  AddIncludes(*v, s, in);
  v->insert(v->end(), ecppInputs.begin(), ecppInputs.end());
  AddBackEndControls(*v, s);
  return v;
}

int CallConvert(const std::string& libraryPath, const std::vector<std::string>& vector,
                std::vector<ErrMsg>& records, std::string& failure) {
  // The failure text is written only on an error and never cleared, so a caller must pass it in
  // empty to tell a failed load from a 0 that Convert itself returned.
  records.clear();
  // RTLD_NOW makes unresolved functions fail here rather than in the middle of the call, and
  // RTLD_LOCAL keeps the library's names from later loads.
  void* library = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    failure = "Can't find libconvert.so";
    return 0;
  }
  using ConvertFn = int (*)(int, char**, bool);
  using GetErrInfoFn = int (*)(ErrMsg*, int);
  auto convert = reinterpret_cast<ConvertFn>(::dlsym(library, "Convert"));
  if (!convert) {
    ::dlclose(library);
    failure = "Can't find an imported function";
    return 0;
  }
  // Convert takes writable character pointers, so it gets copies. The list must not grow after
  // this, or the pointers in argv would dangle.
  std::vector<std::string> copies = vector;
  std::vector<char*> argv;
  for (std::string& text : copies) argv.push_back(text.data());
  // The closing null follows the argv convention and is not part of the count passed.
  argv.push_back(nullptr);
  const int result = convert(static_cast<int>(copies.size()), argv.data(), false);
  auto getErrInfo = reinterpret_cast<GetErrInfoFn>(::dlsym(library, "GetErrInfo"));
  // By now Convert has run, yet its result is given up, since its messages cannot be fetched.
  if (!getErrInfo) {
    ::dlclose(library);
    failure = "Can't find an imported function";
    return 0;
  }
  // Every record of the call, however many: asked for in growing buffers.
  std::size_t room = 100;
  for (;;) {
    records.resize(room);
    const int got = getErrInfo(records.data(), static_cast<int>(room));
    // Fewer records than room means that all were delivered. A full buffer may hide more, so 100
    // records exactly lead to a second request with room for 400, filled again from the start. A
    // negative count leaves the list empty.
    if (got < static_cast<int>(room)) {
      records.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      break;
    }
    room *= 4;
  }
  ::dlclose(library);
  return result;
}

}  // namespace ide
