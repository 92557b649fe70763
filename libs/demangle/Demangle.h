// libdemangle.so: the demangler of the EC++ compiler's mangled names.
//
// demangle(2, {"", name}, out, 256) writes the readable text of `name` into
// out, zero-terminated, and returns its length; 0 or less means the name
// is not demangled (out then holds the empty text). The texts follow what
// GNU c++filt prints for the same C++ declaration ("Foo::get(int) const",
// "int (*)(long)", "f(int, ...)"), with the 8051 words where C++ has none:
// a memory space after the qualifiers ("int const xdata*"), the types bit,
// sbit, sfr and sfr16, " interrupt" after the parameters and own texts for
// the initialisers of modules, libraries and the program. A text that does
// not fit 255 characters is not demangled.
//
// Readings decided where the encoding itself is ambiguous:
// - "ld" is long double, never long followed by double: f(long, double)
//   demangles as f(long double), and so does any code ending in a plain
//   "l" (Pl, A2_l, a function result l) followed by a code starting "d".
// - A name beginning "_D_" (or "D_") whose digits equal the hash digits of
//   the rest is always read with the hash prefix removed, so a name that
//   happens to start that way loses its first characters.
// - A pointer to a member function without parameters shows no const or
//   volatile: its code "v" carries no `this`.
// - Where a name has several splits at "__", the first split whose
//   remainder parses whole is taken: a function name that itself contains
//   "__" followed by a complete function code reads as the shorter name.
// - Static and non-static member functions read alike ("Foo::get(int)").
// - A parameter ("__156765__x"), a file-scope object ("_0x") and a local
//   static ("_1lsx__3") read as the bare name "x".
// - Names of 1024 characters or more are not demangled: none of them has
//   a text that fits 255 characters.
#pragma once

extern "C" {

int demangle(int count, const char* const* in, char* out, int outSize);

}  // extern "C"
