// The option reader: every option of the argument vector with its effect,
// the option errors (all fatal), and the switch summary of "--help".
//
// Options that act per position (-D, -U, -A, -imacros, -include) are only
// recorded here, in slots indexed by the option's position; the run applies
// them in argument order once the built-ins exist.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Converter/CppLib/PpState.h"

namespace pp {

namespace {

// One printed row of the switch summary. An empty option still fills its column, so the text of a
// continuation row lines up under the row before it.
struct HelpLine {
  const char* option;
  const char* text;
};

// Continuation lines have an empty option.
constexpr HelpLine kHelp[] = {
    {"-include <file>", "Include the contents of <file> before other files"},
    {"-imacros <file>", "Accept definition of marcos in <file>"},
    {"-iprefix <path>", "Specify <path> as a prefix for next two options"},
    {"-iwithprefix <dir>", "Add <dir> to the end of the system include path"},
    {"-iwithprefixbefore <dir>", "Add <dir> to the end of the main include path"},
    {"-isystem <dir>", "Add <dir> to the start of the system include path"},
    {"-idirafter <dir>", "Add <dir> to the end of the system include path"},
    {"-I <dir>", "Add <dir> to the end of the main include path"},
    {"-nostdinc", "Do not search the system include directories"},
    {"-nostdinc++", "Do not search the system include directories for C++"},
    {"-o <file>", "Put output into <file>"},
    {"-pedantic", "Issue all warnings demanded by strict ANSI C"},
    {"-traditional", "Follow K&R pre-processor behaviour"},
    {"-trigraphs", "Support ANSI C trigraphs"},
    {"-lang-c", "Assume that the input sources are in C"},
    {"-lang-c89", "Assume that the input is C89; depricated"},
    {"-lang-c++", "Assume that the input sources are in C++"},
    {"-lang-objc", "Assume that the input sources are in ObjectiveC"},
    {"-lang-objc++", "Assume that the input sources are in ObjectiveC++"},
    {"-lang-asm", "Assume that the input sources are in assembler"},
    {"-lang-chill", "Assume that the input sources are in Chill"},
    {"-std=<std name>", "Specify the conformance standard; one of:"},
    {"", "ext89, ext9x, c89, c9x, iso9899:1990,"},
    {"", "iso9899:199409, iso9899:199x"},
    {"-+", "Allow parsing of C++ style features"},
    {"-w", "Inhibit warning messages"},
    {"-Wtrigraphs", "Warn if trigraphs are encountered"},
    {"-Wno-trigraphs", "Do not warn about trigraphs"},
    {"-Wcomment{s}", "Warn if one comment starts inside another"},
    {"-Wno-comment{s}", "Do not warn about comments"},
    {"-Wtraditional", "Warn if a macro argument is/would be turned into"},
    {"", " a string if -traditional is specified"},
    {"-Wno-traditional", "Do not warn about stringification"},
    {"-Wundef", "Warn if an undefined macro is used by #if"},
    {"-Wno-undef", "Do not warn about testing undefined macros"},
    {"-Wimport", "Warn about the use of the #import directive"},
    {"-Wno-import", "Do not warn about the use of #import"},
    {"-Werror", "Treat all warnings as errors"},
    {"-Wno-error", "Do not treat warnings as errors"},
    {"-Wall", "Enable all preprocessor warnings"},
    {"-M", "Generate make dependencies"},
    {"-MM", "As -M, but ignore system header files"},
    {"-MD", "As -M, but put output in a .d file"},
    {"-MMD", "As -MD, but ignore system header files"},
    {"-MG", "Treat missing header file as generated files"},
    {"-g", "Include #define and #undef directives in the output"},
    {"-D<macro>", "Define a <macro> with string '1' as its value"},
    {"-D<macro>=<val>", "Define a <macro> with <val> as its value"},
    {"-A<question> (<answer>)", "Assert the <answer> to <question>"},
    {"-U<macro>", "Undefine <macro> "},
    {"-u or -undef", "Do not predefine any macros"},
    {"-v", "Display the version number"},
    {"-H", "Print the name of header files as they are used"},
    {"-C", "Do not discard comments"},
    {"-dM", "Display a list of macro definitions active at end"},
    {"-dD", "Preserve macro definitions in output"},
    {"-dN", "As -dD except that only the names are preserved"},
    {"-dI", "Include #include directives in the output"},
    {"-ifoutput", "Describe skipped code blocks in output "},
    {"-P", "Do not generate #line directives"},
    {"-$", "Do not allow '$' in identifiers"},
    {"-remap", "Remap file names when including files."},
    {"-h or --help", "Display this information"},
};

// Sets the five language flags together, so a later language option fully replaces an earlier one:
// "-lang-c++ -lang-c89" ends with cplusplus and cplusplusComments false and c89 true. Flags
// outside these five, such as lang_asm, trigraphs or traditional, keep their values.
void setLang(bool cxx, bool comments, bool c89, bool c9x, bool objc) {
  Options& o = S->opt;
  o.cplusplus = cxx;
  o.cplusplusComments = comments;
  o.c89 = c89;
  o.c9x = c9x;
  o.objc = objc;
}

// Gives the prefix for -iwithprefix and -iwithprefixbefore: the -iprefix value, or else a path
// derived from installInclude. It is asked for while each option is read, so an -iprefix affects
// just the options that come after it.
std::string withPrefixBase() {
  if (S->opt.hasIncludePrefix) return S->opt.includePrefix;
  std::string incl = S->installInclude;
  // The size test comes first because size() - 8 is unsigned and would wrap for a shorter path.
  // The match has 8 characters but only 7 are cut, so the slash stays: "/opt/x/include" becomes
  // "/opt/x/", ready to have a directory name put behind it.
  if (incl.size() >= 8 && incl.compare(incl.size() - 8, 8, "/include") == 0)
    incl.resize(incl.size() - 7);
  return incl;
}

// Appends one node to a singly linked list kept as a head and a tail; on an empty list the node
// becomes both. A null node is skipped, so callers can pass the result of pp_new_include_dir
// straight in. Only the node itself is linked: its own next is neither followed nor cleared.
void appendSide(IncludeDir*& head, IncludeDir*& tail, IncludeDir* d) {
  if (!d) return;
  if (tail)
    tail->next = d;
  else
    head = d;
  tail = d;
}

}  // namespace

// Builds the whole summary in memory and hands it to writeToFd in one piece, which also reports a
// failed write.
void printHelp() {
  std::string out = cat({"Usage: ", S->progname, " [switches] input output\nSwitches:\n"});
  char line[256];
  for (const HelpLine& h : kHelp) {
    // The width pads but does not cut, so an option longer than 26 characters would push its text
    // out of the column. A row that does not fit the 256 bytes would be cut and lose its newline.
    snprintf(line, sizeof line, "  %-26s%s\n", h.option, h.text);
    out += line;
  }
  writeToFd(1, out.data(), out.size(), "stdout");
}

// Goes through argv once from left to right and picks a case by the first letter after the dash.
// For plain settings the last option wins. The slots of pend are indexed by i, which can reach
// argc - 1, so its arrays need argc entries. The code counts on pp_fatal not returning: values are
// used right after their null check.
void readOptions(int argc, char** argv, PendingOptions& pend) {
  Options& o = S->opt;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (!arg) break;
    // A value from the rest of this argument, else from the next one.
    auto valueOf = [&](const char* rest) -> const char* {
      if (*rest) return rest;
      // Stepping i here keeps the main loop from reading the value as an option. It also moves the
      // slot: "-D FOO" with -D at position 3 is recorded in slot 4, "-DFOO" at 3 in slot 3.
      // Argument order holds either way, since no two options share a position.
      if (i + 1 < argc && argv[i + 1]) return argv[++i];
      return nullptr;
    };
    // For options that must match by their whole name and so cannot carry an attached value; the
    // value is always the next argument, even if it starts with a dash.
    auto nextValue = [&]() -> const char* {
      if (i + 1 < argc && argv[i + 1]) return argv[++i];
      return nullptr;
    };
    // Plain arguments and a lone "-" are file names, first the input, then the output. A "-" is
    // stored as an empty name, with hasInFname or hasOutFname recording that the name was given.
    // An empty argument also lands here and counts as a file name.
    if (arg[0] != '-' || (arg[0] == '-' && arg[1] == '\0')) {
      bool dash = arg[0] == '-';
      if (!o.hasInFname) {
        o.hasInFname = true;
        o.inFname = dash ? "" : arg;
      } else if (!o.hasOutFname) {
        o.hasOutFname = true;
        o.outFname = dash ? "" : arg;
      } else if (dash) {
        pp_fatal("Invalid option `%s'", arg);
      } else {
        pp_fatal("Too many arguments");
      }
      continue;
    }
    const char* a = arg + 1;
    switch (*a) {
      case '$':
        if (a[1]) pp_fatal("Invalid option `%s'", arg);
        o.dollarsInIdents = false;
        break;
      case '+':
        if (a[1]) pp_fatal("Invalid option `%s'", arg);
        // Unlike setLang, this leaves c89, c9x and objc as they were.
        o.cplusplus = true;
        o.cplusplusComments = true;
        break;
      case '-':
        if (std::strcmp(a, "-help") == 0) {
          printHelp();
          exitRun(0);
        }
        // Every other argument that starts with two dashes ends the run with its position as the
        // exit status, so "--foo" as third argument gives 3. The case has no break and relies on
        // exitRun not returning.
        exitRun(i);
      case 'A': {
        // "-A-" drops the definitions and assertions recorded so far, while -U, -include and
        // -imacros slots stay. With "-DX -A- -DY" only Y remains. It must be tested before
        // valueOf, which would take the "-" as an assertion.
        if (std::strcmp(a, "A-") == 0) {
          for (int j = 0; j < i; j++) {
            pend.defines[j] = nullptr;
            pend.asserts[j] = nullptr;
          }
          break;
        }
        const char* v = valueOf(a + 1);
        if (!v) pp_fatal("Assertion missing after -A option");
        pend.asserts[i] = v;
        pend.assertOptions[i] = "-A";
        break;
      }
      case 'C':
        if (a[1]) pp_fatal("Invalid option `%s'", arg);
        o.putOutComments = true;
        break;
      case 'D': {
        const char* v = valueOf(a + 1);
        if (!v) pp_fatal("Macro name missing after -D option");
        pend.defines[i] = v;
        break;
      }
      // Accepted without any effect.
      case 'E':
        if (a[1]) pp_fatal("Invalid option `%s'", arg);
        break;
      case 'H':
        if (a[1]) pp_fatal("Invalid option `%s'", arg);
        o.printIncludeNames = true;
        break;
      case 'I': {
        // Only the first "-I-" is special; with ignoreSrcdir already set, another one is read as a
        // directory named "-".
        if (std::strcmp(a, "I-") == 0 && !o.ignoreSrcdir) {
          o.ignoreSrcdir = true;
          S->firstBracket = nullptr;
          break;
        }
        const char* v = valueOf(a + 1);
        if (!v) pp_fatal("Directory name missing after command line option");
        IncludeDir* d = pp_new_include_dir(S->includeTail, "", v);
        // The new entry is a chain of one, so it is passed as both its first and its last node.
        pp_append_include_chain(d, d);
        break;
      }
      // printDeps is 2 for -M and -MD, and 1 for the forms that leave out system headers. -M and
      // -MM also suppress the normal output; -MD and -MMD leave that flag alone and take a file
      // name. Any nonzero printDeps keeps setupDependencies from looking at the environment
      // variables.
      case 'M': {
        const char* m = a + 1;
        if (*m == '\0') {
          o.printDeps = 2;
          o.depsSuppressOutput = true;
        } else if (std::strcmp(m, "M") == 0) {
          o.printDeps = 1;
          o.depsSuppressOutput = true;
        } else if (std::strcmp(m, "D") == 0 || std::strcmp(m, "MD") == 0) {
          const char* v = nextValue();
          if (!v) pp_fatal("Filename missing after %s option", arg);
          o.printDeps = *m == 'D' ? 2 : 1;
          o.depsFile = v;
          o.hasDepsFile = true;
          // The file is started afresh, whereas a file named through the environment is appended
          // to.
          o.depsMode = "w";
        } else if (std::strcmp(m, "G") == 0) {
          // Whether -M or -MM is present is checked in setupDependencies, after all options are
          // read, so the two may come in either order.
          o.printDepsMissing = true;
        } else if (std::strcmp(m, "S") == 0) {
          const char* v = nextValue();
          if (!v) pp_fatal("Object suffix missing after %s option", arg);
          // objectName puts this in place of a known source extension: with ".obj", "dir/a.c"
          // yields the target "a.obj".
          o.objectSuffix = v;
        } else if (std::strcmp(m, "T") == 0) {
          const char* v = nextValue();
          if (!v) pp_fatal("Filename missing after %s option", arg);
          // This target is added to the object name and does not replace it: for input a.c, suffix
          // ".o" and "-MT b.o", the rule begins "a.o b.o: a.c".
          o.mtTarget = v;
          o.hasMtTarget = true;
        } else {
          pp_fatal("Invalid option `%s'", arg);
        }
        break;
      }
      case 'P':
        if (a[1]) pp_fatal("Invalid option `%s'", arg);
        o.noLineDirectives = true;
        break;
      case 'U': {
        const char* v = valueOf(a + 1);
        if (!v) pp_fatal("Macro name missing after -U option");
        pend.undefs[i] = v;
        break;
      }
      case 'W': {
        const char* w = a + 1;
        // An unknown -W name is ignored, not fatal. "all" turns on just the trigraph and comment
        // warnings, and a later "no-" form can take one back: "-Wall -Wno-comment" leaves
        // warnTrigraphs on.
        if (!std::strcmp(w, "trigraphs")) o.warnTrigraphs = true;
        else if (!std::strcmp(w, "no-trigraphs")) o.warnTrigraphs = false;
        else if (!std::strcmp(w, "comment") || !std::strcmp(w, "comments")) o.warnComments = true;
        else if (!std::strcmp(w, "no-comment") || !std::strcmp(w, "no-comments")) o.warnComments = false;
        else if (!std::strcmp(w, "traditional")) o.warnStringify = true;
        else if (!std::strcmp(w, "no-traditional")) o.warnStringify = false;
        else if (!std::strcmp(w, "undef")) o.warnUndef = true;
        else if (!std::strcmp(w, "no-undef")) o.warnUndef = false;
        else if (!std::strcmp(w, "import")) o.warnImport = true;
        else if (!std::strcmp(w, "no-import")) o.warnImport = false;
        else if (!std::strcmp(w, "error")) o.warningsAreErrors = true;
        else if (!std::strcmp(w, "no-error")) o.warningsAreErrors = false;
        else if (!std::strcmp(w, "all")) o.warnTrigraphs = o.warnComments = true;
        break;
      }
      case 'd':
        // Letters can be combined, and unknown ones are skipped. M, N and D share dumpMacros, so
        // the last one wins, but noOutput stays set once M was seen: "-dMD" ends with dumpMacros 3
        // and no output.
        for (const char* c = a + 1; *c; c++) {
          switch (*c) {
            case 'M':
              o.dumpMacros = 1;
              o.noOutput = true;
              break;
            case 'N': o.dumpMacros = 2; break;
            case 'D': o.dumpMacros = 3; break;
            case 'I': o.dumpIncludes = true; break;
            default: break;
          }
        }
        break;
      case 'f':
        if (!std::strcmp(a, "fleading-underscore")) o.userLabelPrefix.assign(1, '_');
        else if (!std::strcmp(a, "fno-leading-underscore")) o.userLabelPrefix.clear();
        break;
      case 'g':
        // Other -g forms are accepted and change nothing.
        if (!std::strcmp(a, "g3")) o.debugOutput = true;
        break;
      case 'i': {
        // Returns the next argument or ends the run with the given message, so the callers below
        // need no null check of their own.
        auto need = [&](const char* message) {
          const char* v = nextValue();
          if (!v) pp_fatal("%s", message);
          return v;
        };
        if (!std::strcmp(a, "include")) {
          // The right side of an assignment is evaluated first since C++17, so need has already
          // moved i: "-include a.h" with the option at position 2 fills slot 3.
          pend.includes[i] = need("Filename missing after `-include' option");
        } else if (!std::strcmp(a, "imacros")) {
          pend.imacros[i] = need("Filename missing after `-imacros' option");
        } else if (!std::strcmp(a, "iprefix")) {
          o.includePrefix = need("Filename missing after `-iprefix' option");
          o.hasIncludePrefix = true;
        } else if (!std::strcmp(a, "ifoutput")) {
          o.ifOutput = true;
        } else if (!std::strcmp(a, "isystem")) {
          const char* v = need("Directory name missing after command line option");
          IncludeDir* d = pp_new_include_dir(S->systemTail, "", v);
          if (d) d->cSystem = 1;
          appendSide(S->systemHead, S->systemTail, d);
        } else if (!std::strcmp(a, "iwithprefix")) {
          const char* v = need("Directory name missing after command line option");
          // Shares the "after" list with -idirafter, so directories of both options stand there in
          // argument order.
          appendSide(S->afterHead, S->afterTail, pp_new_include_dir(S->afterTail, withPrefixBase(), v));
        } else if (!std::strcmp(a, "iwithprefixbefore")) {
          const char* v = need("Directory name missing after command line option");
          // Same prefix as -iwithprefix, but the directory joins the main chain, as with -I.
          IncludeDir* d = pp_new_include_dir(S->includeTail, withPrefixBase(), v);
          pp_append_include_chain(d, d);
        } else if (!std::strcmp(a, "idirafter")) {
          const char* v = need("Directory name missing after command line option");
          appendSide(S->afterHead, S->afterTail, pp_new_include_dir(S->afterTail, "", v));
        } else {
          pp_fatal("Invalid option `%s'", arg);
        }
        break;
      }
      case 'l':
        // -lang-c selects c9x with "//" comments, -lang-c89 turns them off. -lang-asm and -lint
        // only add their own flag to the language already chosen. Other names under this letter,
        // -lang-chill among them, are ignored.
        if (!std::strcmp(a, "lang-c")) setLang(false, true, false, true, false);
        else if (!std::strcmp(a, "lang-c89")) setLang(false, false, true, false, false);
        else if (!std::strcmp(a, "lang-c++")) setLang(true, true, false, false, false);
        else if (!std::strcmp(a, "lang-objc")) setLang(false, true, false, false, true);
        else if (!std::strcmp(a, "lang-objc++")) setLang(true, true, false, false, true);
        else if (!std::strcmp(a, "lang-asm")) o.lang_asm = true;
        else if (!std::strcmp(a, "lint")) o.lint = true;
        break;
      case 'n':
        // -noprecomp is accepted without effect; an unknown name is fatal here, unlike under -l or
        // -W.
        if (!std::strcmp(a, "nostdinc")) o.noStandardIncludes = true;
        else if (!std::strcmp(a, "nostdinc++")) o.noStandardCxxIncludes = true;
        else if (!std::strcmp(a, "noprecomp")) {
        } else pp_fatal("Invalid option `%s'", arg);
        break;
      case 'o': {
        if (a[1]) pp_fatal("Invalid option `%s'", arg);
        const char* v = nextValue();
        if (!v) pp_fatal("Filename missing after -o option");
        // hasOutFname is also set by a second plain argument, so "in out -o x" stops here. In the
        // order "-o x in out", the last name is rejected as one argument too many.
        if (o.hasOutFname) pp_fatal("Output filename specified twice");
        o.hasOutFname = true;
        o.outFname = std::strcmp(v, "-") == 0 ? "" : v;
        break;
      }
      case 'p':
        if (!std::strcmp(a, "pedantic")) {
          o.pedantic = true;
        } else if (!std::strcmp(a, "pedantic-errors")) {
          o.pedantic = true;
          o.pedanticErrors = true;
        } else if (!std::strcmp(a, "pcp")) {
          const char* v = nextValue();
          if (!v) pp_fatal("Filename missing after -pcp option");
          // A repeated -pcp replaces the earlier file, which is closed first. stdout is not
          // closed, because the rest of the program may still write to it; pcpIsStdout tells the
          // two apart.
          if (S->pcpFile && !S->pcpIsStdout) fclose(S->pcpFile);
          if (!std::strcmp(v, "-")) {
            S->pcpFile = stdout;
            S->pcpIsStdout = true;
          } else {
            S->pcpFile = fopen(v, "w");
            S->pcpIsStdout = false;
            if (!S->pcpFile) pp_pfatal_with_name(v, errno);
          }
        } else {
          pp_fatal("Invalid option `%s'", arg);
        }
        break;
      case 'r':
        if (!std::strcmp(a, "remap"))
          o.remap = true;
        else
          pp_fatal("Invalid option `%s'", arg);
        break;
      case 's':
        // The C89 names turn "//" comments off and the C9x names turn them on; an unknown standard
        // leaves the language as it was.
        if (!std::strcmp(a, "std=iso9899:1990") || !std::strcmp(a, "std=iso9899:199409") ||
            !std::strcmp(a, "std=c89") || !std::strcmp(a, "std=ext89"))
          setLang(false, false, true, false, false);
        else if (!std::strcmp(a, "std=iso9899:199x") || !std::strcmp(a, "std=c9x") ||
                 !std::strcmp(a, "std=ext9x"))
          setLang(false, true, false, true, false);
        break;
      case 't':
        if (!std::strcmp(a, "traditional")) {
          o.traditional = true;
          // setLang writes this flag too, so order counts: "-traditional -lang-c" has "//"
          // comments on, "-lang-c -traditional" has them off.
          o.cplusplusComments = false;
        } else if (!std::strcmp(a, "trigraphs")) {
          o.trigraphs = true;
        } else {
          pp_fatal("Invalid option `%s'", arg);
        }
        break;
      case 'v':
        if (a[1]) pp_fatal("Invalid option `%s'", arg);
        // The version is written as soon as the option is met, and unlike with --help the run goes
        // on.
        diagWrite(cat({"EC++ CPP version ", kVersion, "\n"}));
        o.verbose = true;
        break;
      case 'w':
        if (a[1]) pp_fatal("Invalid option `%s'", arg);
        o.inhibitWarnings = true;
        break;
      default:
        pp_fatal("Invalid option `%s'", arg);
    }
  }
}

}  // namespace pp
