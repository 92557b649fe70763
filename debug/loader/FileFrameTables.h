// The source-file table (the files a program file names) and the frame table
// (the code ranges the loaded program occupies). A frame list is ascending by
// start; its ranges never overlap, and ranges that touch are merged.
#pragma once

#include <cstdint>
#include <string>

#include "common/DebugRecords.h"

class TFileElement {
 public:
  std::string name;
  uint16_t fileId = 0;
  uint16_t fileIndex = 0;
  TFileElement* next = nullptr;
};

class TFileTable {
 public:
  TFileTable() = default;
  TFileTable(const TFileTable&) = delete;
  TFileTable& operator=(const TFileTable&) = delete;
  ~TFileTable();

  ERRORCODE Abs_file(const char* path);
  ERRORCODE Add_New_Element(const FileInfo& info);
  TFileElement* FilePointer(unsigned short id) const;
  TFileElement* GetFilePtrByIndex(unsigned short index) const;
  int Find_file_in_module(unsigned short id);
  ERRORCODE Return_file_find(Info_Union& info) const;
  void Restart() { cursor_ = first_; }
  TFileElement* First() const { return first_; }

 private:
  ERRORCODE Append(const char* name, uint16_t id, uint16_t index);

  TFileElement* first_ = nullptr;
  TFileElement* last_ = nullptr;
  TFileElement* cursor_ = nullptr;
};

class TFrameElement {
 public:
  uint32_t start = 0;
  uint32_t end = 0;  // inclusive
  TFrameElement* next = nullptr;

  // On the head of a chain: the first range that holds the address.
  TFrameElement* FindFrame(uint32_t address);
  static void Flush(TFrameElement* chain);
  void Return_frame_info(Info_Union& info) const;
};

class TFrameTable {
 public:
  TFrameTable() = default;
  TFrameTable(const TFrameTable&) = delete;
  TFrameTable& operator=(const TFrameTable&) = delete;
  ~TFrameTable() { TFrameElement::Flush(first_); }

  // Into the table's list, or with useList nonzero into the list `*list`.
  // 0, 2 out of memory, 19 when the range shares an address with a recorded
  // one or is inverted (the list is then unchanged).
  ERRORCODE Add_New_Element(const FrameInfo& info, TFrameElement** list = nullptr, int useList = 0);
  int Find_frame(uint32_t address);
  ERRORCODE Return_frame_find(Info_Union& info) const;
  TFrameElement* First() const { return first_; }

 private:
  TFrameElement* first_ = nullptr;
  TFrameElement* cursor_ = nullptr;
};
