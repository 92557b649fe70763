// The compiler's message records, shared by the preprocessor, the translator
// and the compile entry point.
//
// `ErrMsg` crosses library boundaries as raw memory (callers allocate arrays
// of it), so its layout is fixed: five fields without gaps, 1296 bytes.
// `ErrMsgChain` is an `ErrMsg` followed by a link; the preprocessor allocates
// each record with the C allocator (`malloc(sizeof(ErrMsgChain))`) and the
// caller frees the chain with `free`. The 32-bit target had a 4-byte link
// (1300 bytes); here the link is a native pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

struct ErrMsg {
  int32_t kind;      // 1 error or fatal error, 0 warning or note
  char file[260];    // source file name, zero-terminated
  int32_t line;      // line number
  int32_t column;    // column number
  char text[1024];   // message text, zero-terminated

  // Copies the whole record byte for byte.
  ErrMsg& operator=(const ErrMsg& other) {
    if (this != &other) std::memcpy(static_cast<void*>(this), &other, sizeof(ErrMsg));
    return *this;
  }
};

// The same five fields as `ErrMsg`, then the link (kept as one flat record so
// its layout is standard and can be pinned below).
struct ErrMsgChain {
  int32_t kind;       // 1 error, 0 warning
  char file[260];     // nominal file name of the message, zero-terminated
  int32_t line;       // line number
  int32_t column;     // column number (the preprocessor writes 10)
  char text[1024];    // formatted message, zero-terminated
  ErrMsgChain* next;  // next record of the chain, null at its end

  // Copies the whole record byte for byte, the link included.
  ErrMsgChain& operator=(const ErrMsgChain& other) {
    if (this != &other) std::memcpy(static_cast<void*>(this), &other, sizeof(ErrMsgChain));
    return *this;
  }
};

static_assert(offsetof(ErrMsg, kind) == 0);
static_assert(offsetof(ErrMsg, file) == 4);
static_assert(offsetof(ErrMsg, line) == 264);
static_assert(offsetof(ErrMsg, column) == 268);
static_assert(offsetof(ErrMsg, text) == 272);
static_assert(sizeof(ErrMsg) == 1296, "ErrMsg is an interface record of 1296 bytes");
static_assert(offsetof(ErrMsgChain, text) == offsetof(ErrMsg, text));
static_assert(offsetof(ErrMsgChain, next) == 1296, "the link follows the ErrMsg fields");
static_assert(sizeof(ErrMsgChain) == 1296 + sizeof(void*), "ErrMsgChain is ErrMsg plus one link");

// Frees a chain of records allocated by the preprocessor (the head's own
// record is the caller's and is not freed; pass head->next).
inline void freeErrMsgChain(ErrMsgChain* first) {
  while (first) {
    ErrMsgChain* next = first->next;
    std::free(first);
    first = next;
  }
}
