// The exported forms of the rewriter: each runs one CAbsRewriter pass and
// saves its output through a temporary file beside the target, so the
// input file is replaced only by a complete rewrite and never lost.
#include "rewriter/Unfurl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "rewriter/AbsRewriter.h"
#include "rewriter/SafeReplace.h"

namespace {

// Runs the pass; on success the output replaces the input, and then the
// fix-line files the pass consumed are deleted.
int RewriteInPlace(CAbsRewriter& rewriter, const std::string& path) {
  if (rewriter.Run() != 1) return 0;
  if (!WriteFileSafely(path, rewriter.Output(), rewriter.InputMode())) return 0;
  for (const std::string& consumed : rewriter.ConsumedFixFiles()) ::unlink(consumed.c_str());
  return 1;
}

// Runs a form; memory running out outside a record's rewrite (the input or
// the output buffer) ends it with 0 and the input untouched.
template <typename Form>
int Guarded(Form form) {
  try {
    return form();
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

bool SameFile(const char* a, const char* b) {
  struct stat first, second;
  return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace

int Rewrite(const char* path) {
  if (path == nullptr) return 0;
  return Guarded([&] {
    CAbsRewriter rewriter(path, CAbsRewriter::Pass::Plain);
    return RewriteInPlace(rewriter, path);
  });
}

int Rewrite(const char* path, const char* outPath) {
  if (path == nullptr || outPath == nullptr || SameFile(path, outPath)) return 0;
  return Guarded([&] {
    CAbsRewriter rewriter(path, CAbsRewriter::Pass::Plain);
    if (rewriter.Run() != 1) return 0;
    return WriteFileSafely(outPath, rewriter.Output(), 0644) ? 1 : 0;
  });
}

int Rewrite(const char* path, std::list<CFixLine>* fixLines) {
  if (path == nullptr) return 0;
  return Guarded([&] {
    CAbsRewriter rewriter(path, CAbsRewriter::Pass::Table);
    if (fixLines != nullptr) rewriter.AddFixLines(*fixLines);
    return RewriteInPlace(rewriter, path);
  });
}

int Rewrite(const char* path, int flag) {
  std::vector<std::string> none;
  return Rewrite(path, flag, none);
}

int Rewrite(const char* path, int flag, std::vector<std::string>& names) {
  if (path == nullptr) return 0;
  return Guarded([&] {
    CAbsRewriter rewriter(path, flag == 0 ? CAbsRewriter::Pass::Plain : CAbsRewriter::Pass::Module);
    rewriter.AddKnownNames(names);
    return RewriteInPlace(rewriter, path);
  });
}

int FixLines(char* path) {
  struct stat status;
  return path != nullptr && ::stat(path, &status) == 0 ? 1 : 0;
}
