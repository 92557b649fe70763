// The profile seam: the application's named settings, read and written by
// section and entry as the class library's profile functions do. The Qt
// program keeps them in an INI file through QSettings (section "A\B" is the
// group "A/B"); tests use the in-memory profile below.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ide {

class IProfile {
 public:
  virtual ~IProfile() = default;

  // The stored text, or `defaultValue` when the entry is missing.
  virtual std::string GetProfileString(const std::string& section, const std::string& entry,
                                       const std::string& defaultValue = {}) = 0;
  // The stored integer; `defaultValue` when missing or not a whole decimal number.
  virtual int GetProfileInt(const std::string& section, const std::string& entry,
                            int defaultValue) = 0;
  // The stored bytes; nothing when the entry is missing.
  virtual std::optional<std::vector<uint8_t>> GetProfileBinary(const std::string& section,
                                                               const std::string& entry) = 0;

  virtual bool WriteProfileString(const std::string& section, const std::string& entry,
                                  const std::string& value) = 0;
  virtual bool WriteProfileInt(const std::string& section, const std::string& entry,
                               int value) = 0;
  virtual bool WriteProfileBinary(const std::string& section, const std::string& entry,
                                  const std::vector<uint8_t>& value) = 0;
  // Removes a whole section (its entries and sub-sections).
  virtual void DeleteSection(const std::string& section) = 0;
};

// Reads a whole decimal integer (optional sign); nothing for any other text.
std::optional<int> ParseProfileInt(const std::string& text);

// A profile held in memory, for tests and for a program without a store.
class CMemoryProfile : public IProfile {
 public:
  std::string GetProfileString(const std::string& section, const std::string& entry,
                               const std::string& defaultValue = {}) override;
  int GetProfileInt(const std::string& section, const std::string& entry,
                    int defaultValue) override;
  std::optional<std::vector<uint8_t>> GetProfileBinary(const std::string& section,
                                                       const std::string& entry) override;
  bool WriteProfileString(const std::string& section, const std::string& entry,
                          const std::string& value) override;
  bool WriteProfileInt(const std::string& section, const std::string& entry, int value) override;
  bool WriteProfileBinary(const std::string& section, const std::string& entry,
                          const std::vector<uint8_t>& value) override;
  void DeleteSection(const std::string& section) override;

  bool Has(const std::string& section, const std::string& entry) const;

 private:
  struct Value {
    std::string text;            // string and integer entries
    std::vector<uint8_t> bytes;  // binary entries
    bool binary = false;
  };
  std::map<std::string, std::map<std::string, Value>> sections_;
};

}  // namespace ide
