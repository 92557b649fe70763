// Preprocessor diagnostics: severities, the error count, message layouts on
// the diagnostic stream, the "In file included from" context, and the
// `ErrMsgChain` records handed back to the caller.
//
// Each message is formatted whole into one string and written with a single
// call, so a message never interleaves with other output of the process.
// Fatal errors and system errors that have no position still append a record
// (kind 1) when the caller gave a diagnostics head, so that a caller without
// access to the diagnostic stream learns why the run failed.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "Converter/CppLib/PpState.h"

namespace pp {

namespace {

std::string vformat(const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  char small[512];
  int n = vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
  std::string out(n + 1, '\0');
  vsnprintf(out.data(), out.size(), fmt, ap);
  out.resize(n);
  return out;
}

void writeAll(int fd, std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nothing sensible to do when the diagnostic stream is gone
    }
    p += n;
    left -= n;
  }
}

// Appends one record to the run's list (when the caller gave a head).
void pp_add_record(int kind, std::string_view file, LineNumber line, std::string_view text) {
  if (!S->diagTail) return;
  auto* rec = static_cast<ErrMsgChain*>(std::calloc(1, sizeof(ErrMsgChain)));
  if (!rec) return;  // records are a courtesy; never end a run for one
  rec->kind = kind;
  size_t fn = std::min(file.size(), sizeof rec->file - 1);
  if (fn) std::memcpy(rec->file, file.data(), fn);
  // The record's field is 32 bits wide: a line past its range shows as the
  // largest it can hold.
  rec->line = static_cast<int>(std::min<LineNumber>(line, kMaxLineDirective));
  rec->column = 10;
  size_t tn = std::min(text.size(), sizeof rec->text - 1);
  if (tn) std::memcpy(rec->text, text.data(), tn);
  rec->next = nullptr;
  S->diagTail->next = rec;
  S->diagTail = rec;
}

// "In file included from" lines, when the include stack changed since the
// last time they were printed.
void pp_print_containing_files(std::string& out) {
  if (S->lastPrintedChangeCount == S->includeChangeCount) return;
  int i = S->top;
  while (i >= 0 && !S->levels[i].hasFname) i--;
  if (i < 0) return;
  bool first = true;
  for (i--; i >= 0; i--) {
    const InputLevel& lv = S->levels[i];
    if (!lv.hasFname) continue;
    out += first ? "In file included from " : ",\n                 from ";
    out += lv.nominal;
    out += cat({":", std::to_string(lv.lineno)});
    first = false;
  }
  if (!first) out += ":\n";
  S->lastPrintedChangeCount = S->includeChangeCount;
}

// The position of the innermost file level, or null when there is none.
const InputLevel* positionLevel() {
  for (int i = S->top; i >= 0; i--)
    if (S->levels[i].hasFname) return &S->levels[i];
  return nullptr;
}

enum class Sev { Error, Warning };

// Shared body of the positioned messages. `line` < 0 uses the level's line.
void report(Sev sev, LineNumber line, const std::string& msg, bool context = true) {
  std::string out;
  if (context) pp_print_containing_files(out);
  const InputLevel* lv = positionLevel();
  LineNumber recLine = 0;
  if (lv) {
    recLine = line < 0 ? lv->lineno : line;
    out += lv->nominal;
    if (line == 0 && sev == Sev::Warning)
      out += ": ";
    else
      out += cat({":", std::to_string(recLine), ": "});
  }
  if (sev == Sev::Warning) out += "warning: ";
  out += msg;
  out += '\n';
  writeAll(2, out);
  if (lv) pp_add_record(sev == Sev::Error ? 1 : 0, lv->nominal, recLine, msg);
}

void countError() { S->errors++; }

void warningBody(LineNumber line, const std::string& msg) {
  if (S->opt.inhibitWarnings) return;
  if (S->opt.warningsAreErrors) countError();
  report(Sev::Warning, line, msg);
}

void errorBody(LineNumber line, const std::string& msg) {
  countError();
  report(Sev::Error, line, msg);
}

void pedwarnBody(LineNumber line, const std::string& msg) {
  if (S->opt.pedanticErrors)
    errorBody(line, msg);
  else
    warningBody(line, msg);
}

}  // namespace

void diagWrite(std::string_view text) { writeAll(2, text); }
void stdoutWrite(std::string_view text) { writeAll(1, text); }
void flushDiagnostics() {}

bool inSystemHeader() {
  const InputLevel* lv = positionLevel();
  return lv && lv->systemHeader != 0;
}

std::string systemErrorText(int err) {
  if (err == 0) return "errno = ?";
  char buf[256];
  const char* s = strerror_r(err, buf, sizeof buf);
  return s ? s : "errno = ?";
}

#define PP_FORMAT(var)       \
  va_list ap;                \
  va_start(ap, fmt);         \
  std::string var = vformat(fmt, ap); \
  va_end(ap)

void pp_error(const char* fmt, ...) {
  PP_FORMAT(msg);
  errorBody(-1, msg);
}

void pp_warning(const char* fmt, ...) {
  if (S->opt.inhibitWarnings) return;
  PP_FORMAT(msg);
  warningBody(-1, msg);
}

void pp_error_with_line(LineNumber line, const char* fmt, ...) {
  PP_FORMAT(msg);
  errorBody(line, msg);
}

void pp_warning_with_line(LineNumber line, const char* fmt, ...) {
  if (S->opt.inhibitWarnings) return;
  PP_FORMAT(msg);
  warningBody(line, msg);
}

void pp_pedwarn(const char* fmt, ...) {
  PP_FORMAT(msg);
  pedwarnBody(-1, msg);
}

void pp_pedwarn_with_line(LineNumber line, const char* fmt, ...) {
  PP_FORMAT(msg);
  pedwarnBody(line, msg);
}

void pp_pedwarn_with_file_and_line(const char* file, size_t fileLen, LineNumber line, const char* fmt,
                                   ...) {
  if (S->opt.inhibitWarnings && !S->opt.pedanticErrors) return;
  PP_FORMAT(msg);
  bool asError = S->opt.pedanticErrors;
  if (asError || S->opt.warningsAreErrors) countError();
  std::string out;
  if (file) {
    out.append(file, fileLen);
    out += cat({":", std::to_string(line), ": "});
  }
  if (!asError) out += "warning: ";
  out += msg;
  out += '\n';
  writeAll(2, out);
  if (file) pp_add_record(asError ? 1 : 0, std::string_view(file, fileLen), line, msg);
}

void pp_error_from_errno(const char* name, int err) {
  countError();
  std::string out;
  pp_print_containing_files(out);
  const InputLevel* lv = positionLevel();
  if (lv) out += cat({lv->nominal, ":", std::to_string(lv->lineno), ": "});
  std::string msg = cat({name, ": ", systemErrorText(err)});
  out += msg;
  out += '\n';
  writeAll(2, out);
  if (lv) pp_add_record(1, lv->nominal, lv->lineno, msg);
}

void pp_perror_with_name(const char* name, int err) {
  countError();
  std::string msg = cat({name, ": ", systemErrorText(err)});
  writeAll(2, cat({S->progname, ": ", msg, "\n"}));
  const InputLevel* lv = positionLevel();
  pp_add_record(1, lv ? std::string_view(lv->nominal) : std::string_view(name), lv ? lv->lineno : 0,
            msg);
}

void pp_fatal(const char* fmt, ...) {
  PP_FORMAT(msg);
  while (!msg.empty() && msg.back() == '\n') msg.pop_back();
  writeAll(2, cat({S->progname, ": ", msg, "\n"}));
  const InputLevel* lv = positionLevel();
  pp_add_record(1, lv ? std::string_view(lv->nominal) : std::string_view(), lv ? lv->lineno : 0, msg);
  exitRun(33);
}

void pp_pfatal_with_name(const char* name, int err) {
  pp_perror_with_name(name, err);
  exitRun(33);
}

void pp_internal_error(const char* file, int line) {
  pp_fatal("Internal compiler error at %s:%d\n", file, line);
}

void pp_notice(const char* fmt, ...) {
  PP_FORMAT(msg);
  writeAll(2, msg);
}

}  // namespace pp
