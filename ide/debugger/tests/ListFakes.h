// Test doubles for the list windows' seams to classes other engineers
// build (the "Enter new value" dialog, the CPU window's dragged text): a
// scripted answer and a recorded call count.
#pragma once

#include <string>
#include <vector>

#include "ide/debugger/WatchList.h"

struct ScriptedEntry : ide::IValueEntry {
  bool ok = true;
  std::string answer;
  std::vector<std::string> presets;  // every dialog shown, with its preset text
  bool EnterValue(const std::string& preset, std::string& entered) override {
    presets.push_back(preset);
    if (ok) entered = answer;
    return ok;
  }
};

struct DraggedText : ide::IDraggedText {
  bool dragging = false;
  std::string text;
  bool IsDragging() override { return dragging; }
  std::string Text() override { return text; }
  void Clear() override {
    dragging = false;
    text.clear();
  }
};
