// Test helpers: a debug session on the simulator (its type table is the
// one the evaluator asks), stopped where a test wants it, and the value
// texts and changes of watch texts on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "debug/engine/tests/SimSession.h"
#include "debug/engine/tools/RunController.h"
#include "libs/evaluate/Evaluate.h"
#include "libs/evaluate/ExprValue.h"
#include "libs/evaluate/tests/SessionStart.h"

inline std::string SourceDir() {
  return std::string(NORVANE_SOURCE_DIR) + "/";
}

struct WatchSession : SimSession {
  RunController run{debug};

  // Loads the program; with startUp, runs to main.
  bool Start(const std::string& program, bool startUp = true, VENDORFORMAT vendor = VF_KEIL) {
    if (Load(program, vendor) != EC_OK) return false;
    if (!startUp) return true;
    StopInfo stop;
    return debug.SetStartupSkip() == EC_OK && run.StartUp(stop) == EC_OK;
  }
  bool RunToLine(const std::string& module, unsigned line) { return RunToModuleLine(debug, run, module, line); }
};

// The run commands the test session knows: next, step, out, run-to FILE:N.
inline bool RunCommand(WatchSession& session, const std::string& command) {
  StopInfo stop;
  if (command == "next") return session.run.StepOver(stop) == EC_OK;
  if (command == "step") return session.run.StepInto(stop) == EC_OK;
  if (command == "out") return session.run.StepOut(stop) == EC_OK;
  if (command.rfind("run-to ", 0) == 0) {
    const std::string place = command.substr(7);
    const std::size_t colon = place.find(':');
    const std::string module = std::filesystem::path(place.substr(0, colon)).stem().string();
    return session.RunToLine(module, static_cast<unsigned>(std::stoul(place.substr(colon + 1))));
  }
  return false;
}

// The value text of a watch and the FormatValue result.
struct WatchText {
  std::string text;
  int result = -1;
  int set = -1;     // SetWatchString's answer
  int change = -1;  // CanChange's answer
};

inline WatchText Watch(const std::string& expression) {
  WatchText out;
  EvalWatchInspectElement element;
  std::string copy = expression;
  out.set = element.SetWatchString(copy.data());
  char text[256];
  std::memset(text, 'Z', sizeof text);
  element.FormatValue(text, &out.result, 0);
  out.text = text;
  out.change = element.CanChange();
  return out;
}

// A change as the watch list makes it: Calculate, the type table's byte
// order, the block write. False when Calculate or the table refuses.
inline bool Change(TDebugClass& debug, const std::string& expression, const std::string& entry) {
  EvalWatchInspectElement element;
  std::string copy = expression;
  element.SetWatchString(copy.data());
  if (element.CanChange() == 0) return false;
  std::string typed = entry;
  EvalValueStruct value{};
  AddressInfo where{};
  TChangeParserClass parser;
  if (parser.Calculate(typed.data(), &value, &element, where) == 0) return false;
  if (debug.GetTypeTablePtr()->Value2Bytes(where.space, where.address, value.typeIndex, value.bytes, 8) != EC_OK)
    return false;
  // As the IDE's watch target writes: where the typed read takes the value from.
  return debug.GetTypeTablePtr()->WriteValueBytes(where, value.length, value.bytes) == EC_OK;
}
