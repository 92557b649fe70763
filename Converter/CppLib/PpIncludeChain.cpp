// The include chain: the ordered list of folders searched for include files,
// built from -I, -I-, -isystem, -idirafter, -iwithprefix(before), CPATH and
// the language's standard-directory variable; file-name helpers; and the
// system-header test.
//
// On this platform the directory separator is '/', and every path the user
// writes may use '\' as well: such names are turned to '/' before use.
// Folder lists split at ';' and also at ':'. Chain entries are named by
// folder prefixes: empty for the current folder, else ending in '/'.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Converter/CppLib/PpState.h"

namespace pp {

std::string normalizeSeparators(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

static size_t drivePrefix(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
    return 2;
  return 0;
}

std::string_view pp_base_name(std::string_view name) {
  name.remove_prefix(drivePrefix(name));
  size_t cut = name.find_last_of("/\\");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

bool pp_absolute_name(std::string_view name) {
  name.remove_prefix(drivePrefix(name));
  return !name.empty() && (name[0] == '/' || name[0] == '\\');
}

// One leading separator is kept, exactly two are kept as two, three or more
// become one; every later run becomes one; a final "/." goes when something
// stands before it; trailing separators go (never the leading ones).
size_t pp_simplify_file_name(std::string& name) {
  std::string out;
  size_t i = 0, n = name.size();
  size_t lead = 0;
  while (lead < n && name[lead] == '/') lead++;
  if (lead == 1 || lead >= 3)
    out = "/";
  else if (lead == 2)
    out = "//";
  i = lead;
  const size_t prefix = out.size();
  while (i < n) {
    if (name[i] == '/') {
      while (i < n && name[i] == '/') i++;
      out += '/';
      continue;
    }
    out += name[i++];
  }
  for (;;) {
    if (out.size() >= prefix + 2 && out.compare(out.size() - 2, 2, "/.") == 0 &&
        out.size() - 2 > prefix) {
      out.resize(out.size() - 2);
      continue;
    }
    if (out.size() > prefix && out.back() == '/') {
      out.pop_back();
      continue;
    }
    break;
  }
  name = out;
  return name.size();
}

IncludeDir* pp_new_include_dir(IncludeDir* prev, std::string_view prefix, const char* name) {
  if (!name) pp_fatal("Directory name missing after command line option");
  if (!*name) return nullptr;
  std::string text = std::string(prefix) + name;
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  text = normalizeSeparators(text);
  pp_simplify_file_name(text);
  if (!text.empty() && text.back() != '/') {
    if (text == ".")
      text.clear();
    else
      text += '/';
  }
  if (prev && prev->name == text) {
    if (!S->firstBracket) S->firstBracket = prev;
    return nullptr;
  }
  std::string probe = text.empty() ? "." : text + ".";
  struct stat st {};
  if (stat(probe.c_str(), &st) != 0) {
    int err = errno;
    if (err != ENOENT && err != ENOTDIR) pp_error_from_errno(text.c_str(), err);
    return nullptr;
  }
  IncludeDir& d = S->dirArena.emplace_back();
  d.name = text;
  d.st = st;
  return &d;
}

void pp_append_include_chain(IncludeDir* first, IncludeDir* last) {
  if (!first || !last) return;
  if (S->includeTail)
    S->includeTail->next = first;
  else
    S->includeHead = first;
  S->includeTail = last;
  if (!S->firstBracket) S->firstBracket = first;
}

static std::vector<std::string> splitList(const char* list) {
  std::vector<std::string> parts;
  std::string cur;
  for (const char* p = list; *p; p++) {
    if (*p == ';' || *p == ':') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  parts.push_back(cur);
  return parts;
}

void pp_path_include(const char* list) {
  for (const std::string& part : splitList(list)) {
    if (part.empty()) continue;
    IncludeDir* d = pp_new_include_dir(S->includeTail, "", part.c_str());
    pp_append_include_chain(d, d);
  }
}

int pp_system_include_kind(std::string_view name) {
  for (IncludeDir* d = S->firstSystem; d; d = d->next)
    if (!d->name.empty() && name.compare(0, d->name.size(), d->name) == 0) return 1 + d->cSystem;
  return 0;
}

// Completes the chain after the options (standard list, -isystem list,
// standard directories, after list).
void completeIncludeChain() {
  const Options& o = S->opt;
  const char* var = o.cplusplus ? (o.objc ? "OBJCPLUS_INCLUDE_PATH" : "CPLUS_INCL")
                                : (o.objc ? "OBJC_INCLUDE_PATH" : "C_INCLUDE_PATH");
  if (const char* value = getenv(var)) {
    for (const std::string& part : splitList(value)) {
      DefaultIncludeEntry e;
      e.name = part;
      e.cxxOnly = o.cplusplus;
      e.cxxAware = true;
      S->defaultIncludes.push_back(e);
    }
  }
  if (S->systemHead) {
    pp_append_include_chain(S->systemHead, S->systemTail);
    S->firstSystem = S->systemHead;
  }
  if (!o.noStandardIncludes) {
    const std::string& incl = S->installInclude;
    bool prefixPass = o.hasIncludePrefix && incl.size() >= 8 &&
                      incl.compare(incl.size() - 8, 8, "/include") == 0;
    std::string base = prefixPass ? incl.substr(0, incl.size() - 7) : std::string();
    for (int pass = prefixPass ? 0 : 1; pass < 2; pass++) {
      for (DefaultIncludeEntry& e : S->defaultIncludes) {
        if (e.cxxOnly && !(o.cplusplus && !o.noStandardCxxIncludes)) continue;
        std::string name;
        if (pass == 0) {
          if (e.name.compare(0, base.size(), base) != 0) continue;
          name = o.includePrefix + e.name.substr(base.size());
        } else {
          name = e.name;
        }
        IncludeDir* d = pp_new_include_dir(S->includeTail, "", name.c_str());
        if (!d) continue;
        d->cSystem = e.cxxAware ? 0 : 1;
        pp_append_include_chain(d, d);
        if (!S->firstSystem) S->firstSystem = d;
        e.included = true;
      }
    }
  }
  if (S->afterHead) {
    pp_append_include_chain(S->afterHead, S->afterTail);
    if (!S->firstSystem) S->firstSystem = S->afterHead;
  }
  if (o.verbose) listIncludeChain();
}

void listIncludeChain() {
  std::string out = "#include \"...\" search starts here:\n";
  for (IncludeDir* d = S->includeHead; d; d = d->next) {
    if (d == S->firstBracket) out += "#include <...> search starts here:\n";
    if (d->name.empty())
      out += " .\n";
    else if (d->name == "/" || d->name == "//")
      out += cat({" ", d->name, "\n"});
    else
      out += cat({" ", std::string_view(d->name).substr(0, d->name.size() - 1), "\n"});
  }
  out += "End of search list.\n";
  out += "The following default directories have been omitted from the search path:\n";
  for (const DefaultIncludeEntry& e : S->defaultIncludes)
    if (!e.included) out += cat({" ", e.name, "\n"});
  out += "End of omitted list.\n";
  diagWrite(out);
}

}  // namespace pp
