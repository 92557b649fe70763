// The class browse files the EC++ translator writes beside its outputs
// (SOURCE_browse.xml) turned into class records for the class view.
// `ClassInfoReader` is an event handler: a driver walks the file and calls
// it once at the start of every structural element and once for every
// field element with its text, and the reader builds the records as the
// events arrive. `ReadClassBrowseText` and `ReadClassBrowseFile` are that
// driver: a small XML reader of the subset the translator writes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct CDataMemberInfo {
  std::string name;
  std::string type;
  std::string file;
  int32_t line = 0;
  int32_t endLine = 0;
  std::string protection;  // as written
  std::string isStatic;    // as written
};

struct CMemberFunctionInfo {
  std::string prototype;
  std::string file;
  int32_t line = 0;
  int32_t endLine = 0;
  std::string protection;  // as written
};

struct CClassInfo {
  std::string key;
  std::string name;
  int32_t type = 0;  // 0 class, 1 struct, 2 union
  std::string file;
  int32_t line = 0;
  int32_t endLine = 0;
  std::vector<CDataMemberInfo> dataMembers;          // in file order
  std::vector<CMemberFunctionInfo> memberFunctions;  // in file order
};

// The events of a browse file, in this order of operations.
class IClassInfoHandler {
 public:
  virtual ~IClassInfoHandler() = default;
  virtual void ElementStart(std::string_view name) = 0;
  virtual void Field(std::string_view name, std::string_view text) = 0;
  virtual void ElementEnd(std::string_view name) = 0;
  virtual void Characters(std::string_view text) = 0;
};

class ClassInfoReader : public IClassInfoHandler {
 public:
  enum State { kReading = 0, kFresh = 1, kStopped = 2 };

  ClassInfoReader();

  void ElementStart(std::string_view name) override;
  // The text is decoded once, left to right: "&amp;", "&lt;", "&gt;",
  // "&quot;", "&apos;" and "&#N;" / "&#xN;"; another "&" stays as it is.
  void Field(std::string_view name, std::string_view text) override;
  void ElementEnd(std::string_view) override {}
  void Characters(std::string_view) override {}
  // Completes the class and the members under construction at the end of a
  // file, as the next class start would.
  void Finish();

  // The code of an element or field name: 100 to 107 structural elements,
  // 200 to 218 fields, 0 for a name not in the table.
  int CodeOf(std::string_view name) const;
  static std::string DecodeEntities(std::string_view text);

  int GetState() const { return state_; }
  const std::multimap<std::string, CClassInfo>& Classes() const { return classes_; }

 private:
  void CompleteFunction();
  void CompleteDataMember();
  void StoreClass();

  std::map<std::string, int, std::less<>> names_;
  int state_ = kFresh;
  int classCount_ = 0;
  int dataMemberCount_ = 0;
  int memberFunctionCount_ = 0;
  CClassInfo class_;
  CDataMemberInfo dataMember_;
  CMemberFunctionInfo memberFunction_;
  std::multimap<std::string, CClassInfo> classes_;
};

// Limits of the driver: a file, one field's text, the nesting of elements.
constexpr uint64_t kBrowseFileLimit = 64ull << 20;
constexpr size_t kBrowseTextLimit = 64u << 10;
constexpr int kBrowseNestingLimit = 32;

// Walks the text of a browse file and hands its events to the handler;
// the structural names and the fields are told apart by the reader's name
// table. On malformed XML, a field text above 64 KB or a nesting deeper
// than 32 the walk stops: false, and message holds
// "PATH(LINE): class browse file malformed: REASON". What the handler
// received before stays. The reader is not finished here.
bool ReadClassBrowseText(std::string_view text, const std::string& path, ClassInfoReader& reader,
                         std::string& message);

// Reads the file (at most 64 MB) and walks it; a file that cannot be read
// gives "PATH(0): class browse file malformed: REASON" as well.
bool ReadClassBrowseFile(const std::string& path, ClassInfoReader& reader, std::string& message);
