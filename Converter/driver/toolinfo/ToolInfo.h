// The three functions the compiler library exports for the IDE and the
// command-line compiler: the installation path of a tool chain from the
// registry store, the release of the text it returned, and the product
// version of a program file. They are compiled into the compiler library and
// can be compiled into the IDE from this folder too.
#pragma once

#if defined(__GNUC__)
#define TOOLINFO_EXPORT __attribute__((visibility("default")))
#else
#define TOOLINFO_EXPORT
#endif

// Reads the value "Path" of the key `subKey` from the registry store. On
// success `out` receives a new zero-terminated buffer that the caller
// releases with FreeArray. False (and `out` untouched) when the key or the
// value is missing, the store cannot be read or `subKey` is null. The key is
// never created.
extern "C" TOOLINFO_EXPORT bool ReadRegistry(char* subKey, char*& out);

// Releases a buffer returned by ReadRegistry; null is ignored.
extern "C" TOOLINFO_EXPORT void FreeArray(char* buffer);

// Copies the product version of the program `file` into `out` in UTF-8, at
// most 31 bytes (never cutting a character) and a terminating zero, and
// returns 1; an empty text when the version block has no ProductVersion.
// Returns 0, leaving `out` untouched, when the file cannot be read, is no
// PE file, has no version resource or is malformed, or an argument is null.
extern "C" TOOLINFO_EXPORT int getProductVersion(char* file, char* const out);
