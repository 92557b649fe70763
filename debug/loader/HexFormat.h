// Intel HEX files: the program load of vendor 8, a load into any space with
// the bytes gathered into blocks, a fill of a host buffer, and the writer.
#pragma once

#include <cstdint>
#include <string>

#include "common/DebugRecords.h"
#include "debug/loader/ObjFileStream.h"

class TLoader;

class THexFormat {
 public:
  THexFormat() = default;
  THexFormat(TLoader* loader, const char* path) : loader_(loader), path_(path != nullptr ? path : "") {}

  ERRORCODE LoadHexFile();
  // After a read that gave 4: the line of the bad record and what is wrong
  // with it ("line 3: not an Intel HEX record"); empty after a good read.
  const std::string& BadLineText() const { return badLine_; }
  ERRORCODE LoadHexDump(const char* path, LOCATE space, void* owner);
  ERRORCODE FillHexFileMem(const char* path, unsigned char* memory, unsigned short size);
  // 1 when the file was written, 0 when it could not be.
  int SaveHexDump(const char* path, const unsigned char* bytes, uint32_t startAddress, unsigned short count);

  // The checksum byte of a run of hexadecimal text (pairs of digits).
  static unsigned char CalcChecksum(const char* text, unsigned short length);

 private:
  struct Record {
    uint16_t count;
    uint16_t address;
    uint8_t type;
    unsigned char data[255];
  };
  // The next record; 0, or 4 when the input runs out or is no HEX text.
  ERRORCODE ReadRecord(TObjFileStream& stream, Record& record);

  [[maybe_unused]] TLoader* loader_ = nullptr;  // the loader of the program load; the readers need none of it
  std::string path_;
  unsigned line_ = 1;     // the line the stream is in
  std::string badLine_;
  // 4, with the bad line's text (line 0: none).
  ERRORCODE Bad(unsigned line, const char* what);
};
