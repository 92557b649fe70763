// The settings record "Windows settings": 18 values in each of two arrays,
// allocated by the constructor and freed by the destructor. The shell keeps
// the class for the records of other programs; nothing here creates one.
#pragma once

#include <array>
#include <cstdint>

namespace ide {

class CWndSettings {
 public:
  static constexpr const char* kName = "Windows settings";
  static constexpr int kCount = 18;

  CWndSettings() : first_(new std::array<int32_t, kCount>{}), second_(new std::array<int32_t, kCount>{}) {}
  ~CWndSettings() {
    delete first_;
    delete second_;
  }
  CWndSettings(const CWndSettings&) = delete;
  CWndSettings& operator=(const CWndSettings&) = delete;

  int GetCount() const { return kCount; }
  std::array<int32_t, kCount>& First() { return *first_; }
  std::array<int32_t, kCount>& Second() { return *second_; }

 private:
  std::array<int32_t, kCount>* first_;
  std::array<int32_t, kCount>* second_;
};

}  // namespace ide
