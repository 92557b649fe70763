// The profile over QSettings: an INI file in the user's configuration
// folder ($XDG_CONFIG_HOME/Norvane/Wrenfield.ini). A section "A\B" is the
// group "A/B"; integers are written as numbers, binary values as byte arrays.
#pragma once

#include <QSettings>

#include "ide/shell/core/IProfile.h"

namespace ide {

class CSettingsProfile : public IProfile {
 public:
  CSettingsProfile();
  explicit CSettingsProfile(const QString& iniPath);  // a given file (tests)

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

  void Sync() { settings_.sync(); }
  QString FileName() const { return settings_.fileName(); }

 private:
  static QString Key(const std::string& section, const std::string& entry);
  QSettings settings_;
};

}  // namespace ide
