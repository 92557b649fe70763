// CpppBorrowedStream: a text stream borrowed from the few kept per
// thread, handed out empty and with the default format, for the texts the
// semantic pass builds with a stream (type texts, the names of special
// members).
//
// Why: an ostringstream made afresh (its locale above all) cost about
// 1 900 instructions, and the first text of each class made two
// (callgrind, 10k lines of overloads: 10.5 M for 2 146 classes). A text
// made while every kept stream is held (the base types and parameters
// inside a text) gets a stream of its own.
#pragma once

#include <cstddef>
#include <ios>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

class CpppBorrowedStream {
 public:
  CpppBorrowedStream() {
    for (Slot& slot : keptSlots()) {
      if (slot.inUse) continue;
      if (!slot.stream) slot.stream = std::make_unique<std::ostringstream>();
      slot.inUse = true;
      slot_ = &slot;
      stream_ = slot.stream.get();
      stream_->str(std::string());
      stream_->clear();
      stream_->flags(std::ios_base::skipws | std::ios_base::dec);
      stream_->precision(6);
      stream_->width(0);
      stream_->fill(' ');
      return;
    }
    stream_ = &own_.emplace();
  }
  CpppBorrowedStream(const CpppBorrowedStream&) = delete;
  CpppBorrowedStream& operator=(const CpppBorrowedStream&) = delete;
  ~CpppBorrowedStream() {
    if (slot_) slot_->inUse = false;
  }
  std::ostringstream& operator*() { return *stream_; }

 private:
  static constexpr std::size_t kKeptStreams = 4;
  struct Slot {
    std::unique_ptr<std::ostringstream> stream;  // made on first use
    bool inUse = false;
  };
  static Slot (&keptSlots())[kKeptStreams] {
    static thread_local Slot slots[kKeptStreams];
    return slots;
  }
  Slot* slot_ = nullptr;  // the kept stream held, or null
  std::ostringstream* stream_ = nullptr;
  std::optional<std::ostringstream> own_;
};
