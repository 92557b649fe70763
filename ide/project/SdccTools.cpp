// SDCC vectors. The linker values are written as the linker page shows
// them (upper case, "0X2000"), which sdcc reads in base 16 as well.
#include "ide/project/SdccTools.h"

#include <strings.h>

#include "ide/project/PathParts.h"

namespace ide {

namespace {

std::string BaseName(const std::string& path) { return SplitPath(path).name; }

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char holds for bytes above 127 where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// At least one character is kept, so "/" stays "/" instead of turning into an empty string, while
// "C:\Keil\" becomes "C:\Keil".
std::string WithoutTrailingSeparator(std::string s) {
  while (s.size() > 1 && IsSeparator(s.back())) s.pop_back();
  return s;
}

// A linker value parsed as the linker page parses it: base 16 for a
// hexadecimal number, 10 for a decimal one.
bool LinkerValue(const std::string& text, std::uint32_t& value) {
  if (IsHexNumber(text)) {
    value = ParseHex(text);
    return true;
  }
  if (IsDecimalNumber(text)) {
    value = ParseNumber(text);
    return true;
  }
  // `value` is untouched on this path, so a caller that reads it after a failure sees what it put
  // there itself.
  return false;
}

}  // namespace

std::vector<std::string> SettingWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The blank added at the end closes the last word, so no flush is needed after the loop. "A=1,
  // B" gives "A=1" and "B": the comma ends the first word, and the blank after it finds `word`
  // empty and adds nothing.
  for (char c : text + " ") {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

std::vector<std::string> FolderList(const std::string& list, const std::string& except) {
  std::vector<std::string> folders;
  const std::string skip = WithoutTrailingSeparator(except);
  std::size_t pos = 0;
  // The test is <= so that a last part starting right at the end is still taken as an empty one,
  // which substr allows. For "a;b" pos goes 0, 2, 4, and 4 is past the size of 3, which ends the
  // loop.
  while (pos <= list.size()) {
    std::size_t end = list.find(';', pos);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(pos, end - pos);
    const std::size_t first = folder.find_first_not_of(' ');
    // Only blanks are trimmed. A part made of nothing but blanks has no first character to keep
    // and becomes empty, so the test below drops it.
    folder = first == std::string::npos ? std::string() : folder.substr(first, folder.find_last_not_of(' ') - first + 1);
    // An empty `except` leaves nothing out. The separator is removed for the comparison alone; the
    // folder goes into the result as it was written.
    if (!folder.empty() && !(!skip.empty() && EqualNoCase(WithoutTrailingSeparator(folder), skip))) {
      folders.push_back(folder);
    }
    pos = end + 1;
  }
  return folders;
}

std::vector<std::string> SdccCompileOptions(const CCommonPrjSettings& s) {
  std::vector<std::string> o;
  if (s.sdccDebug) o.push_back("--debug");
  if (s.sdccAutoStack) o.push_back("--stack-auto");
  if (s.sdccNoOverlay) o.push_back("--nooverlay");
  // Only model 1 gives a switch; any other value leaves sdcc at its default model.
  // SdccLinkArguments tests the same value, since objects and libraries must agree on the model.
  if (s.sdccModel == 1) o.push_back("--model-large");
  for (const std::string& w : SettingWords(s.sdccDefine)) o.push_back("-D" + w);
  for (const std::string& w : SettingWords(s.sdccUndefine)) o.push_back("-U" + w);
  if (s.sdccFloatReentrant) o.push_back("--float-reent");
  if (s.sdccIntReentrant) o.push_back("--int-long-reent");
  if (s.sdccHidePedantic) o.push_back("--less-pedantic");
  if (s.sdccIgnoreDefaultInclude) o.push_back("--nostdinc");
  // sdcc 4.2 has no switch for the boundary condition check.
  if (!s.sdccOptGlobalCse) o.push_back("--nogcse");
  // These optimisations are on in sdcc by default and have switches only to turn them off, so the
  // tests are negated: a setting that is on adds nothing to the vector.
  if (!s.sdccOptLoopInductions) o.push_back("--noinduction");
  if (!s.sdccOptLoopInvariants) o.push_back("--noinvariant");
  if (!s.sdccOptLabels) o.push_back("--nolabelopt");
  if (!s.sdccOptLoopReversal) o.push_back("--noloopreverse");
  if (!s.sdccOptInitializedXdata) o.push_back("--no-xinit-opt");
  for (const std::string& folder : FolderList(s.includeDirs, s.keilIncDir)) o.push_back("-I" + folder);
  return o;
}

std::vector<std::string> SdccCompileArguments(const CCommonPrjSettings& s, const std::string& objectFolder,
                                              const std::string& source) {
  std::vector<std::string> v = {"-mmcs51"};
  // The stored rule counts only while the make rules are in use; otherwise it is 2, the plain
  // compile. Rule 0 preprocesses, 1 stops at assembler text, and any other value compiles to an
  // object.
  const int rule = s.sdccUseRules ? s.sdccRule : 2;
  if (rule == 0) {
    // `objectFolder` must already end with a separator, because the file name is simply appended
    // to it. Preprocessing names its output file here, while the other steps pass the folder alone
    // further down; sdcc takes a -o value as a folder only when it ends with a separator.
    v.insert(v.end(), {"-E", "-o", objectFolder + BaseName(source) + ".i"});
  } else {
    v.push_back(rule == 1 ? "-S" : "-c");
  }
  const std::vector<std::string> options = SdccCompileOptions(s);
  v.insert(v.end(), options.begin(), options.end());
  if (rule != 0) v.insert(v.end(), {"-o", objectFolder});
  v.push_back(source);
  return v;
}

std::vector<std::string> SdasArguments(const CCommonPrjSettings& s, const std::string& objectFolder,
                                       const std::string& source) {
  std::vector<std::string> v;
  if (s.sdccAsmListing) {
    v.push_back("-l");
    // Pagination and radix shape the listing, so they are passed only together with -l.
    if (s.sdccAsmNoPagination) v.push_back("-p");
    static const char* const radix[] = {"-d", "-q", "-x"};
    // The range test guards the index into the three entries above. A radix outside 0 to 2 adds no
    // switch and leaves the assembler's own default.
    if (s.sdccAsmRadix >= 0 && s.sdccAsmRadix <= 2) v.push_back(radix[s.sdccAsmRadix]);
  }
  if (s.sdccAsmSymbols) v.push_back("-s");
  if (s.sdccAsmUndefinedGlobal) v.push_back("-g");
  if (s.sdccAsmUserGlobal) v.push_back("-a");
  if (s.sdccAsmDebug) v.push_back("-y");
  v.insert(v.end(), {"-o", objectFolder + BaseName(source) + ".rel", source});
  return v;
}

std::vector<std::string> SdccLinkArguments(const CCommonPrjSettings& s, const std::string& projectFolder,
                                           const std::string& name, const std::vector<std::string>& inputs,
                                           std::vector<std::string>& errors) {
  std::vector<std::string> v = {"-mmcs51"};
  if (s.sdccModel == 1) v.push_back("--model-large");
  if (s.sdccAutoStack) v.push_back("--stack-auto");
  // One linker value: the setting's text, the default it is compared with, and the sdcc option
  // that carries it. `value` points into `s`, so the rows must not outlive the settings.
  struct Row {
    const std::string* value;
    const char* fallback;
    const char* option;
  };
  const Row rows[] = {
      {&s.sdccCodeLoc, "0x0000", "--code-loc"},   {&s.sdccDataLoc, "0x00", "--data-loc"},
      {&s.sdccIdataLoc, "0x80", "--idata-loc"},   {&s.sdccXramLoc, "0x0000", "--xram-loc"},
      {&s.sdccStackLoc, "0x00", "--stack-loc"},   {&s.sdccCodeSize, "0xFFFF", "--code-size"},
      {&s.sdccIramSize, "0xFF", "--iram-size"},   {&s.sdccXramSize, "0xFFFF", "--xram-size"},
  };
  for (const Row& row : rows) {
    std::uint32_t value = 0, fallback = 0;
    LinkerValue(row.fallback, fallback);
    // A bad value does not end the loop, so one call reports all of them. The vector is still
    // returned without that option, which means the caller has to look at `errors` before running
    // the link.
    if (!LinkerValue(*row.value, value)) {
      errors.push_back(std::string(row.option) + ": \"" + *row.value + "\" is not a number");
      continue;
    }
    // Numbers are compared, not texts, so "0x80" and "0x080" both equal the idata default and add
    // nothing. A value that differs is passed as typed but in upper case: "0x2000" becomes
    // "0X2000".
    if (value != fallback) v.insert(v.end(), {row.option, Upper(*row.value)});
  }
  if (s.sdccOutputFormat == 1) v.push_back("--debug");
  if (s.sdccIgnoreDefaultLibrary) v.push_back("--nostdlib");
  std::string keilLib = WithoutTrailingSeparator(s.keilIncDir);
  // The Keil library folder is derived from the include folder: "C:\Keil\C51\INC\" loses its
  // separator, then "INC" is replaced, giving "C:\Keil\C51\Lib". With any other ending the folder
  // itself is what FolderList leaves out.
  if (keilLib.size() >= 3 && EqualNoCase(keilLib.substr(keilLib.size() - 3), "inc")) {
    keilLib = keilLib.substr(0, keilLib.size() - 3) + "Lib";
  }
  for (const std::string& folder : FolderList(s.libraryDirs, keilLib)) v.push_back("-L" + folder);
  v.insert(v.end(), {"-o", projectFolder + name + ".ihx"});
  v.insert(v.end(), inputs.begin(), inputs.end());
  return v;
}

std::vector<std::string> SdarArguments(const std::string& objectFolder, const std::string& name,
                                       const std::vector<std::string>& objects) {
  // With "r" members are added to an existing archive or replaced in it, and "c" creates a missing
  // one without a warning. Members that are not among `objects` stay in an archive that already
  // exists.
  std::vector<std::string> v = {"-rc", objectFolder + name + ".lib"};
  v.insert(v.end(), objects.begin(), objects.end());
  return v;
}

std::vector<std::string> SdccToolFiles(const std::vector<std::string>& sources, const std::string& objectFolder,
                                       const std::string& projectFolder, const std::string& name) {
  std::vector<std::string> files;
  // The names are built from the paths alone and nothing is looked up on disk, so a listed file
  // need not exist.
  for (const std::string& source : sources) {
    const std::string base = objectFolder + BaseName(source);
    for (const char* ext : {".rel", ".lst", ".rst", ".sym", ".adb"}) files.push_back(base + ext);
    // sdcc's assembler text and preprocessed source; sdas8051 writes neither.
    if (!EndsWithNoCase(source, ".a51"))
      for (const char* ext : {".asm", ".i"}) files.push_back(base + ext);
  }
  const std::string out = projectFolder + name;
  files.push_back(out);
  for (const char* ext : {".ihx", ".omf", ".cdb", ".lk", ".map", ".mem", ".rst"}) files.push_back(out + ext);
  // The library lies in the object folder, not the project folder, matching the path SdarArguments
  // builds.
  files.push_back(objectFolder + name + ".lib");
  return files;
}

}  // namespace ide
