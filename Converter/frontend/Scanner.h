// The scanner: turns preprocessed EC++ text into token codes for the token
// buffer. It follows line markers, passes pragma lines, assembler text and
// "#pragma C" blocks through as text tokens, looks identifiers up in the
// identifier table and builds the literal nodes. One scanner state serves
// every compilation; openScannerInput resets it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "Converter/frontend/ParseValue.h"

namespace CpppScanner {

constexpr std::size_t kTokenLimit = 2047;     // longest token text
constexpr std::size_t kFileNameLimit = 1023;  // longest file name kept

// Sets the input: the named file when descriptor is negative, else the open
// descriptor (the preprocessor's pipe). The whole input is read here. False
// when the file cannot be opened or read.
bool openScannerInput(const char* fileName, int descriptor);
// Sets the input to a text (tests, tools).
void openText(const std::string& text, const char* fileName);
// Drops the input text when the parse is over: nothing reads it later, and
// a large unit's text (3 MB at 100k lines) would otherwise stay through the
// semantic pass and the writer. File and line stay for late messages.
void closeInput();

// The next token code (0 at end of input, every call after it too; -2 after
// a token longer than kTokenLimit, which is reported through errorText).
int CPPP_real_yylex();
// The pending value of the last token, cleared by taking it.
CpppParseValue takeValue();
void clearValue();
// The last token's text as matched, and the current position.
const std::string& lastText();
// Where the last token's text starts in the input, and a piece of the input.
std::size_t lastTextOffset();
std::string inputText(std::size_t offset, std::size_t length);
CpppPosition currentSourcePosition();
int64_t currentLine();
const char* currentFile();
// The text of the last scanner fault ("Token buffer overflow: a token is at
// most 2047 characters long"), empty when none happened since the input was
// opened.
const std::string& errorText();
// The Embedded C++ construct that a C++ word scanned on the line of a
// syntax error introduces (templates, exception handling, namespaces,
// using, mutable, new-style casts, typeid, wchar_t), or null; the error's
// own token spelling decides for "using".
const char* absentConstructOnLine(const CpppPosition& where, const std::string& spelling);

// Where characters that no rule matches go (null: dropped).
extern std::ostream* echoStream;
// The translator option "-LDS": line-marker names keep doubled backslashes.
extern bool keepDoubledBackslashes;

}  // namespace CpppScanner
