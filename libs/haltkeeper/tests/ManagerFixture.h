// Test helpers of the breakpoint manager: a program's line records that can
// be loaded again (each load frees the records of the one before, so a
// pointer kept across a load is a freed pointer under AddressSanitizer), and
// a manager whose engine slots answer from that program. No device is
// involved, so the slots left alone give the base (no target) answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "debug/loader/LineTable.h"
#include "libs/haltkeeper/Haltkeeper.h"

struct LineSpec {
  const char* module;
  uint16_t line;
  uint32_t address;
};

class LineProgram {
 public:
  void Load(const std::vector<LineSpec>& lines) {
    records_.clear();
    modules_.clear();
    ++generation_;
    for (const LineSpec& spec : lines) {
      auto record = std::make_unique<TLineElement>();
      record->moduleId = ModuleId(spec.module);
      record->line = spec.line;
      record->address = spec.address;
      records_.push_back(std::move(record));
    }
  }
  void Delete() {
    records_.clear();
    ++generation_;
  }
  TLineElement* Record(size_t i) { return records_.at(i).get(); }
  bool Owns(const TLineElement* line) const {
    for (const auto& r : records_)
      if (r.get() == line) return true;
    return false;
  }
  TLineElement* Find(const std::string& module, uint16_t line) const {
    for (const auto& r : records_)
      if (r->LineNumber() == line && modules_.at(r->moduleId) == module) return r.get();
    return nullptr;
  }
  std::string ModuleName(uint16_t id) const { return id < modules_.size() ? modules_[id] : std::string(); }
  uint32_t Generation() const { return generation_; }

 private:
  uint16_t ModuleId(const std::string& name) {
    for (size_t i = 0; i < modules_.size(); ++i)
      if (modules_[i] == name) return static_cast<uint16_t>(i);
    modules_.push_back(name);
    return static_cast<uint16_t>(modules_.size() - 1);
  }
  std::vector<std::unique_ptr<TLineElement>> records_;
  std::vector<std::string> modules_;
  uint32_t generation_ = 0;
};

// A manager over a LineProgram, with a code space of `lastCode` + 1 bytes.
class EngineKeeper : public THaltkeeper {
 public:
  explicit EngineKeeper(LineProgram& program) : program_(program) {}

  std::string GetModuleName(unsigned short id) override { return program_.ModuleName(id); }
  uint32_t GetLineTablesGeneration() override { return program_.Generation(); }
  int IsLineOfProgram(const TLineElement* line) override { return program_.Owns(line) ? 1 : 0; }
  TLineElement* FindModuleLine(const std::string& module, unsigned short line) override {
    return program_.Find(module, line);
  }
  uint32_t BP_LastMemAddr(LOCATE) override { return lastCode; }
  int IsBankEnable() override { return banked ? 1 : 0; }

  uint32_t lastCode = 0xFFFF;
  bool banked = false;

 private:
  LineProgram& program_;
};
