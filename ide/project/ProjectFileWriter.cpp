// Writing the µVision2 project files. Each file's whole text is formed in
// memory first; the three files are written to temporary files beside them,
// flushed, and only when all three are complete renamed over the old ones
// (.sdcc, .opt, .uv2 in that order); the old ones are kept under second
// names until the last rename, so a failed save puts them all back. A
// symbolic link is followed and the file it names replaced.
// A value is always one line: CR and LF inside a text are written as blanks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ide/project/PathParts.h"
#include "ide/project/WorkspaceTreeCore.h"

namespace ide {
namespace {

// Turns the project's table, settings and tool folders into file text and puts that text on disk.
// Render fills two Lines buffers, one for the project file and one for the .opt file, while the
// .sdcc content is the serialized settings. WriteProjectFiles works on a copy of the settings:
// Render may adjust the copy, the adjusted copy is serialized, and the caller's settings receive
// it only after the last rename. The members table, consent and foreign decide which files and
// groups are listed, which folders are written and whether backups are made. Failures come back as
// a text in message or reason together with an empty or zero result.
const char* const kEol = "\r\n";

std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

class Lines {
 public:
  // Key and Num also end here, so no value they are given can break out into a line of its own.
  // Called without an argument it writes an empty line.
  void Add(const std::string& line = {}) { text_ += OneLine(line) + kEol; }
  void Key(const char* key, const std::string& value) { Add(std::string(key) + " (" + value + ")"); }
  void Num(const char* key, long long value) { Add(std::string(key) + "=" + std::to_string(value)); }
  std::string& Text() { return text_; }

 private:
  std::string text_;
};

// Joins with commas and none at either end: {120, 65, 8} gives "120,65,8". Testing for an empty
// result is enough to spot the first value, because a number never prints as an empty text.
std::string Numbers(std::initializer_list<long long> values) {
  std::string out;
  for (long long v : values) {
    if (!out.empty()) out += ',';
    out += std::to_string(v);
  }
  return out;
}

// An area's start and end bytes: zeros when its size is 0.
void AreaBytes(const std::string& start, const std::string& size, int out[4]) {
  std::uint32_t s = ParseNumber(start), n = ParseNumber(size);
  // The end is the last byte inside the area, hence the minus 1: start 0x8000 with size 0x2000
  // ends at 0x9FFF, which gives 0, 128, 255, 159, low byte before high byte. Bits above the lowest
  // 16 are dropped.
  std::uint32_t e = n == 0 ? 0 : s + n - 1;
  if (n == 0) s = 0;
  out[0] = s & 0xFF;
  out[1] = (s >> 8) & 0xFF;
  out[2] = e & 0xFF;
  out[3] = (e >> 8) & 0xFF;
}

// Expects three start texts and three size texts, paired by index. Each pair becomes four numbers,
// and the order of the twelve arguments below must match the places in the format string.
std::string AreaLine(const char* key, const std::string* starts[3], const std::string* sizes[3]) {
  int b[3][4];
  for (int i = 0; i < 3; ++i) AreaBytes(*starts[i], *sizes[i], b[i]);
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "%s { 0,%d,%d,0,0,%d,%d,0,0,0,%d,%d,0,0,%d,%d,0,0,0,%d,%d,0,0,%d,%d,0,0 }", key,
                b[0][0], b[0][1], b[0][2], b[0][3], b[1][0], b[1][1], b[1][2], b[1][3], b[2][0], b[2][1],
                b[2][2], b[2][3]);
  return buf;
}

// The size test keeps a lone separator, so a root folder does not shrink to an empty text.
std::string WithoutTrailingSeparators(std::string s) {
  while (s.size() > 1 && IsSeparator(s.back())) s.pop_back();
  return s;
}

// ".\" when folder is the project folder (without regard to case, with or
// without a trailing separator), else the folder itself.
std::string FolderLine(const std::string& folder, const std::string& projectFolder) {
  // Without the empty checks, two empty folders would compare equal and an unset folder would be
  // written as ".\".
  if (!folder.empty() && !projectFolder.empty() &&
      EqualNoCase(WithoutTrailingSeparators(folder), WithoutTrailingSeparators(projectFolder)))
    return ".\\";
  return folder;
}

// The result ends with a separator in every case, which matters when it is read back: Folders
// joins the register folder directly to the include folder. An empty folder becomes a single
// backslash.
std::string EnvFolder(const std::string& folder) {
  if (folder.empty()) return "\\";
  return IsSeparator(folder.back()) ? folder : folder + SeparatorOf(folder);
}

std::string LastComponent(std::string folder) {
  // With the trailing separator left on, the text after the last separator would be empty.
  // "C:\tools\inc\reg\" gives "reg".
  if (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
  std::size_t at = folder.find_last_of("\\/");
  return at == std::string::npos ? folder : folder.substr(at + 1);
}

// Reads errno, so it must be called straight after the failing call, before a close or unlink can
// change it.
std::string Errno(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Together with the process id this gives each temporary file of this process its own name, also
// when several are written for the same path.
std::atomic<unsigned> tempCounter{0};

// Writes text to a new temporary file beside path; its name, or empty with the reason.
std::string WriteTemp(const std::string& path, const std::string& text, std::string& reason) {
  struct stat old {};
  bool hasOld = stat(path.c_str(), &old) == 0;
  // A rename would replace a device or a pipe by a plain file, so anything that exists and is not
  // a regular file is refused before something is created.
  if (hasOld && !S_ISREG(old.st_mode)) {
    reason = "Cannot write " + path + ": it is not a regular file";
    return {};
  }
  std::string temp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(tempCounter++);
  // O_EXCL makes the call fail when the name already exists, so a file someone else left there is
  // never overwritten.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = Errno("Cannot create", temp);
    return {};
  }
  bool ok = true;
  std::size_t done = 0;
  // write may take only part of the text, so done counts the bytes accepted and the next round
  // goes on from there. An empty text skips the loop and gives an empty file.
  while (ok && done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    // A call interrupted by a signal has written nothing and is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A result of 0 sets no errno, so one is supplied for the message; treating it as a failure
      // also keeps the loop from running forever.
      if (n == 0) errno = EIO;
      reason = Errno("Cannot write", temp);
      ok = false;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // The new file was created under the umask, so the old file's permissions are copied over; the
  // mask removes the file type bits from st_mode.
  if (ok && hasOld && fchmod(fd, old.st_mode & 07777) != 0) {
    reason = Errno("Cannot set the mode of", temp);
    ok = false;
  }
  // The data has to be on disk before the caller renames, otherwise a crash could leave the final
  // name on a file whose content was never stored.
  if (ok && fsync(fd) != 0) {
    reason = Errno("Cannot flush", temp);
    ok = false;
  }
  // The descriptor is closed on the failure path too, but a close error is reported only when
  // nothing failed earlier, so the first reason stands.
  if (close(fd) != 0 && ok) {
    reason = Errno("Cannot close", temp);
    ok = false;
  }
  if (!ok) {
    unlink(temp.c_str());
    return {};
  }
  return temp;
}

// The file a save replaces: a symbolic link is followed to the file it
// names (as source saves do), so the link stays a link; a link to a file
// not yet made names that file.
std::string SaveTarget(const std::string& path) {
  std::string current = path;
  // The limit ends a chain of links that leads back to itself.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(4096, '\0');
    const ssize_t n = readlink(current.c_str(), target.data(), target.size());
    // readlink cuts a long target without saying so; a result that fills the buffer may be
    // incomplete and is not used.
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return current;
    target.resize(static_cast<std::size_t>(n));
    // A relative target counts from the folder of the link, not from the working folder: a link
    // /a/b/x to ../c/y becomes /a/b/../c/y.
    if (target[0] != '/') {
      const std::size_t slash = current.rfind('/');
      target = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
    }
    current = target;
  }
  return current;
}

// On a read error out may hold part of the file, so it is usable only when the result is true.
bool ReadWhole(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  std::size_t n;
  out.clear();
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

// For a single file no second name is needed: until the rename succeeds the path is untouched, and
// the temporary file beside it lies in the same folder, so the rename replaces in one step.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& reason) {
  std::string temp = WriteTemp(path, text, reason);
  if (temp.empty()) return false;
  if (rename(temp.c_str(), path.c_str()) != 0) {
    reason = Errno("Cannot replace", path);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// Lays the folders read from the project file over the current ones; a folder the file did not
// name keeps its current value.
EnvFolders CProjectToolConsent::Folders(const EnvFolders& current) const {
  EnvFolders f = current;
  if (envBin) f.m_strBinaries = *envBin;
  if (envInc) f.m_strInclude = *envInc;
  if (envLib) f.m_strLibs = *envLib;
  // Must follow the include assignment, since the register folder is appended to the include
  // folder now in force, with no separator added.
  if (envReg) f.m_strRegFiles = f.m_strInclude + *envReg;
  return f;
}

std::optional<CWorkspaceTreeCore::Texts> CWorkspaceTreeCore::Render(const std::string& projectFolder,
                                                            CCommonPrjSettings& s, const EnvFolders& env,
                                                            std::string& message) const {
  // Paths are written between < and >, so a '>' inside would end the path early, and a line break
  // would be blanked by Lines and name another file. The check comes first, so a refusal leaves
  // the settings unchanged.
  for (const ProjectFileEntry& e : table.entries) {
    if (e.path.find('>') != std::string::npos || e.path.find_first_of("\r\n") != std::string::npos) {
      message = "The path " + e.path + " cannot be stored in a project file";
      return std::nullopt;
    }
  }
  const TargetOptions& t = s.target;
  const ListingOptions& l = s.listing;
  const std::string targetLine = "Target (" + table.targetName + "), 0x0000 // Tools: 'MCS-51'";
  const std::string tail[3] = {"OPTDL (S8051.DLL)()(DP51.DLL)()()()()()",
                               "OPTDBG 5,0,()()()()()()()()()() ()()()()", "EndOpt"};
  Lines opt;
  opt.Add("### uVision2 Project, (C) Keil Software");
  opt.Add("### Do not modify !");
  opt.Add();
  for (const char* e : {" cExt (*.c;*.cpp)", " aExt (*.a*; *.src)", " oExt (*.obj)", " lExt (*.lib)",
                        " tExt (*.txt)", " pExt (*.plm)"})
    opt.Add(e);
  opt.Add(" DaveTm { 0,0,0,0,0,0,0,0 }");
  opt.Add();
  opt.Add(targetLine);
  opt.Add("GRPOPT 1,(Source Group 1),1,0,0");
  opt.Add();
  opt.Add("TARGOPT 1, (Target 1)");
  // The clock is written in Hz: 12 gives 12000000.
  opt.Add(" CLK51=" + std::to_string(static_cast<long long>(t.xtalMHz) * 1000000));
  opt.Add("OPTLX " + Numbers({l.pageWidth, l.pageLength, l.asmTabSpace}) + ",<" + l.listingFolder + ">");
  opt.Add("OPTLT " + Numbers({l.cListing, l.asmListing, l.linkerListing, l.preprocessorListing,
                              l.asmConditional, l.asmSymbols, l.asmCrossReference, l.cConditional,
                              l.cAssemblyCode, l.cIncludeFiles, l.cSymbols}));
  opt.Add("OPTXL " + Numbers({l.linkMemoryMap, l.linkCommentRecords, l.linkGeneratedSymbols,
                              l.linkLibrarySymbols, l.linkLineNumbers, l.linkLocalSymbols,
                              l.linkPublicSymbols, l.linkCrossReference, l.asmMacros}));
  for (const std::string& line : tail) opt.Add(line);

  Lines uv2;
  uv2.Add("### uVision2 Project, (C) Keil Software");
  uv2.Add("### Do not modify !");
  uv2.Add();
  uv2.Add(targetLine);
  uv2.Add();
  for (const std::string& g : table.groups) uv2.Add("Group (" + g + ")");
  uv2.Add();
  for (const ProjectFileEntry& e : table.entries) {
    PathParts p = SplitPath(e.path);
    uv2.Add("File " + std::to_string(e.group) + "," + std::to_string(e.type) + ",<" + e.path + "><" +
            p.name + p.ext + ">");
  }
  uv2.Add();
  uv2.Add("Options 1,0,0  // Target 'Target 1'");
  // While the user has not accepted the folders the file named, they are written back as read.
  const bool keep = consent.answer != CProjectToolConsent::Answer::Accepted;
  auto env4 = [&](const char* key, const std::optional<std::string>& read, const std::string& value) {
    uv2.Key(key, keep && read ? *read : value);
  };
  env4("EnvBin", consent.envBin, EnvFolder(env.m_strBinaries));
  env4("EnvInc", consent.envInc, EnvFolder(env.m_strInclude));
  env4("EnvLib", consent.envLib, EnvFolder(env.m_strLibs));
  env4("EnvReg", consent.envReg, LastComponent(env.m_strRegFiles));

  const long long clock = static_cast<long long>(t.xtalMHz) * 1000000;
  uv2.Add("Cpu (IRAM(0 - 0xFF) IROM(0-0xFFFF) XRAM(0-0x2FF) CLOCK(" + std::to_string(clock) + ") MODP2)");
  uv2.Num("MODEL5", t.memoryModel);
  uv2.Num("RTOS5", t.operatingSystem);
  uv2.Num("ROMSZ5", t.codeRomSize);
  // Independent switches packed into one number: on-chip ROM together with code banking gives 1 +
  // 8192 = 8193.
  uv2.Num("T51FL", (t.useOnChipRom ? 1 : 0) | (t.useMultipleDptr ? 4 : 0) | (t.useOnChipXram ? 8 : 0) |
                       (t.codeBanking ? 1 << 13 : 0));
  // The bank count is stored as a code, 4, 8, 16 and 32 becoming 1 to 4. Text that is not a
  // decimal number, or another count, gives 0.
  int cbanks = 0;
  if (IsDecimalNumber(t.banks)) {
    switch (ParseNumber(t.banks)) {
      case 4: cbanks = 1; break;
      case 8: cbanks = 2; break;
      case 16: cbanks = 3; break;
      case 32: cbanks = 4; break;
      default: break;
    }
  }
  uv2.Num("CBANKS5", cbanks);
  // Both addresses are split low byte first: 0x8000 is written as 0,128 and 0xFFFF as 255,255.
  std::uint32_t bs = ParseNumber(t.bankAreaStart), be = ParseNumber(t.bankAreaEnd);
  uv2.Add("RCB51 { 0," + Numbers({bs & 0xFF, (bs >> 8) & 0xFF}) + ",0,0," + Numbers({be & 0xFF, (be >> 8) & 0xFF}) +
          ",0,0 }");
  const std::string* es[3] = {&t.eprom1Start, &t.eprom2Start, &t.eprom3Start};
  const std::string* ez[3] = {&t.eprom1Size, &t.eprom2Size, &t.eprom3Size};
  const std::string* xs[3] = {&t.xram1Start, &t.xram2Start, &t.xram3Start};
  const std::string* xz[3] = {&t.xram1Size, &t.xram2Size, &t.xram3Size};
  uv2.Add(AreaLine("OCM51", es, ez));
  uv2.Add(AreaLine("OCR51", xs, xz));

  const OutputOptions& o = s.output;
  uv2.Key("OutDir", FolderLine(o.objectFolder, projectFolder));
  uv2.Key("OutName", o.executableName);
  // GenApp and GenLib come from the same field, so exactly one of them is 1.
  uv2.Num("GenApp", o.createLibrary == 0);
  uv2.Num("GenLib", o.createLibrary != 0);
  uv2.Num("GenHex", o.createHex == 1);
  uv2.Num("Debug", o.debugInfo == 1);
  uv2.Num("Browse", o.browseInfo == 1);
  uv2.Key("LstDir", FolderLine(l.listingFolder, projectFolder));

  C51Options& c = s.c51;
  // Only three bits are stored below, so 8 would be written as 0; it is changed to 3 first. The
  // emphasis has one bit, where 2 would likewise become 0. Both changes are made in s, so the
  // caller sees them.
  if (c.floatFuzzy == 8) c.floatFuzzy = 3;
  if (c.optimizeEmphasis == 2) c.optimizeEmphasis = 1;
  // The masks keep each number inside its own bits. With the values SetNewProjectDefaults assigns
  // and the other three switches off, this is 16 + 256 + 3072 + 131072 + 524288 + 4194304 =
  // 4853008.
  long long c51fl = (c.globalRegisterColoring ? 1 : 0) | (c.keepVariableOrder ? 4 : 0) |
                    (c.ansiIntegerPromotion ? 16 : 0) | (c.noAbsoluteRegisters ? 64 : 0) |
                    (c.interruptVectors ? 256 : 0) | (c.floatFuzzy & 7) << 10 |
                    (c.optimizeLevel & 15) << 14 | (c.warningLevel & 3) << 18 |
                    static_cast<long long>(c.optimizeEmphasis & 1) << 22;
  uv2.Num("C51FL", c51fl);
  uv2.Num("C51VA", c.interruptVectorAddress);
  uv2.Key("C51MSC", c.miscControls);
  uv2.Key("C51DEF", c.define);
  uv2.Key("C51UDF", c.undefine);
  uv2.Key("INCC5", c.includePaths);

  const A51Options& a = s.a51;
  // The last bit is inverted: 64 is set when the SFR names are not to be defined.
  uv2.Num("AX51FL", (a.mplMacros ? 1 : 0) | (a.standardMacros ? 4 : 0) | (a.defineSfrNames ? 0 : 64));
  uv2.Key("AX51MSC", a.miscControls);
  uv2.Key("AX51SET", a.setSymbols);
  uv2.Key("AX51RST", a.resetSymbols);
  uv2.Key("INCA5", a.includePaths);

  const BL51MiscOptions& m = s.bl51Misc;
  const BL51LocOptions& b = s.bl51Locate;
  uv2.Num("LX51FL", (m.useControlFile ? 1 : 0) | (b.useTargetLayout ? 4 : 0));
  uv2.Key("LX51OVL", m.overlay);
  uv2.Key("LX51MSC", m.miscControls);
  uv2.Key("LX51DWN", m.disableWarnings);
  uv2.Key("LX51LFI", m.controlFile);
  uv2.Key("LX51COB", b.codeRange);
  uv2.Key("LX51XDB", b.xdataRange);
  uv2.Key("LX51PDB", b.pdataBase);
  uv2.Key("LX51BIB", b.bitBase);
  uv2.Key("LX51DAB", b.dataBase);
  uv2.Key("LX51IDB", b.idataBase);
  uv2.Key("LX51PRC", b.precedeSegments);
  uv2.Key("LX51STK", b.stackSegments);
  uv2.Key("LX51COS", b.codeSegments);
  uv2.Key("LX51XDS", b.xdataSegments);
  uv2.Key("LX51BIS", b.bitSegments);
  uv2.Key("LX51DAS", b.dataSegments);
  uv2.Key("LX51IDS", b.idataSegments);
  for (const std::string& line : tail) uv2.Add(line);
  return Texts{std::move(uv2.Text()), std::move(opt.Text())};
}

std::string ProjectFolderOf(const std::string& projectFile) {
  PathParts p = SplitPath(projectFile);
  return WithoutTrailingSeparators(p.drive + p.folder);
}

// A dot counts as the start of an extension only after the last separator, so "C:\a.b\demo" gets
// ext appended while "C:\a.b\demo.uv2" has its ending replaced.
std::string SiblingPath(const std::string& projectFile, const char* ext) {
  std::size_t dot = projectFile.rfind('.');
  std::size_t sep = projectFile.find_last_of("\\/");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return projectFile + ext;
  return projectFile.substr(0, dot) + ext;
}

// Returns 1 when the whole set was replaced and 0 otherwise, with the reason in message. After a
// first save of a foreign project message is also filled on success, so the return value decides,
// not the text.
int CWorkspaceTreeCore::WriteProjectFiles(const std::string& projectFile, CCommonPrjSettings& settings,
                                      const EnvFolders& env, std::string& message) {
  message.clear();
  CCommonPrjSettings next = settings;
  std::optional<Texts> texts = Render(ProjectFolderOf(projectFile), next, env, message);
  if (!texts) return 0;
  CArchiveWriter image;
  // Must come after Render, so that the image holds the values Render adjusted and agrees with the
  // text files.
  next.Serialize(image);
  const std::string uv2 = projectFile, opt = SiblingPath(projectFile, ".opt"),
                    sdcc = SiblingPath(projectFile, ".sdcc");
  struct Job {
    std::string path, text, temp;
  };
  std::vector<Job> jobs;
  bool sdccKept = false;
  if (foreign) {
    // The old pair of a foreign project is kept aside before it is first replaced.
    for (const std::string& old : {uv2, opt, sdcc}) {
      std::string text;
      if (ReadWhole(old, text)) {
        // The backups enter the list before the new files and are renamed first, so they are in
        // place before an original is replaced.
        jobs.push_back({old + ".bak", text, {}});
        sdccKept = old == sdcc;
      }
    }
  }
  jobs.push_back({sdcc, std::string(image.Bytes().begin(), image.Bytes().end()), {}});
  jobs.push_back({opt, texts->opt, {}});
  jobs.push_back({uv2, texts->uv2, {}});
  for (Job& j : jobs) {
    j.path = SaveTarget(j.path);
    j.temp = WriteTemp(j.path, j.text, message);
    if (j.temp.empty()) {
      // The job that failed has an empty temp, as WriteTemp removes its own file; the ones before
      // it are removed here.
      for (Job& k : jobs)
        if (!k.temp.empty()) unlink(k.temp.c_str());
      return 0;
    }
  }
  // Each old file is kept under a second name until every rename is done;
  // a failed rename puts the renamed ones back, so the set is all old or
  // all new.
  std::vector<std::string> kept(jobs.size());
  // Counts the completed renames; at a failure it is also the index of the job that failed, and
  // the undo below relies on that.
  std::size_t done = 0;
  for (; done < jobs.size(); ++done) {
    Job& j = jobs[done];
    struct stat st {};
    if (lstat(j.path.c_str(), &st) == 0) {
      kept[done] = j.temp + ".old";
      // A hard link gives the old content a second name without moving it, so the path goes on
      // existing right up to the rename.
      if (link(j.path.c_str(), kept[done].c_str()) != 0) {
        message = Errno("Cannot keep the old", j.path);
        // The link was not made, so the undo must not act on that name.
        kept[done].clear();
        break;
      }
    }
    if (rename(j.temp.c_str(), j.path.c_str()) != 0) {
      message = Errno("Cannot replace", j.path);
      break;
    }
  }
  if (done < jobs.size()) {
    // Runs backwards from the failed job. If the third of three renames fails, done is 2: job 2
    // only loses its second name, then jobs 1 and 0 are put back.
    for (std::size_t k = done + 1; k-- > 0;) {
      if (k < done) {
        // A job without a second name had no old file, so undoing it means removing the new one.
        if (!kept[k].empty()) rename(kept[k].c_str(), jobs[k].path.c_str());
        else unlink(jobs[k].path.c_str());
      } else if (!kept[k].empty()) {
        unlink(kept[k].c_str());
      }
    }
    // Temporary files before done have already been renamed away; only the rest still exist.
    for (std::size_t k = done; k < jobs.size(); ++k) unlink(jobs[k].temp.c_str());
    return 0;
  }
  for (const std::string& old : kept)
    if (!old.empty()) unlink(old.c_str());
  if (foreign) {
    message = "The old project files were kept as " + uv2 + ".bak and " + opt + ".bak";
    if (sdccKept) message += " (and " + sdcc + ".bak)";
    // Cleared only after success, so a failed first save makes the backups again next time and
    // later saves make none.
    foreign = false;
  }
  settings = std::move(next);
  return 1;
}

// Also resets the consent and the foreign mark, so nothing remembered from a project read earlier
// affects the first save of the new one.
void CWorkspaceTreeCore::SetNewProjectDefaults(const std::string& name, CCommonPrjSettings& s, bool keilFound) {
  table.entries.clear();
  table.targetName = name;
  consent = {};
  foreign = false;
  // Each group is first reset to its own defaults, and only what differs for a new project is set
  // after that; the reset has to come before the assignments.
  s.target = TargetOptions{};
  s.target.xtalMHz = 12;
  s.target.codeRomSize = 2;
  s.output = OutputOptions{};
  s.output.executableName = name;
  s.output.hexFormat = "HEX-80";
  s.output.debugInfo = 1;
  s.output.objectFolder = ".\\";
  ListingOptions& l = s.listing;
  l = ListingOptions{};
  l.pageLength = 65;
  l.pageWidth = 120;
  l.asmListing = l.cListing = l.linkerListing = 1;
  l.linkMemoryMap = l.linkPublicSymbols = l.linkLocalSymbols = l.linkLineNumbers = 1;
  l.linkCommentRecords = l.linkGeneratedSymbols = l.linkLibrarySymbols = 1;
  l.asmConditional = l.asmSymbols = 1;
  l.asmTabSpace = 8;
  l.cConditional = 1;
  l.listingFolder = ".\\";
  s.c51 = C51Options{};
  s.c51.optimizeLevel = 8;
  s.c51.optimizeEmphasis = 1;
  s.c51.warningLevel = 2;
  s.c51.floatFuzzy = 3;
  s.c51.ansiIntegerPromotion = 1;
  s.c51.interruptVectors = 1;
  s.a51 = A51Options{};
  s.a51.standardMacros = 1;
  s.a51.defineSfrNames = 1;
  s.bl51Locate = BL51LocOptions{};
  s.bl51Misc = BL51MiscOptions{};
  // 1 selects SDCC, the value CMakeRules tests before it enables its groups.
  s.toolSet = keilFound ? 0 : 1;
}

}  // namespace ide
