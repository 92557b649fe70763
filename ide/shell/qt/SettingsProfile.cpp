// QSettings behind the profile seam.
#include "ide/shell/qt/SettingsProfile.h"

namespace ide {
namespace {

// Keeps strings, integers and byte blocks in an INI file through QSettings. Each access builds its
// key from section and entry, with backslashes turned into the slashes by which QSettings nests
// groups. Reads recognise a missing key by an invalid QVariant; writes return whether QSettings
// has met an error so far, which is no proof that the file is written, since QSettings saves later
// or on sync.
QString Group(const std::string& section) {
  QString g = QString::fromStdString(section);
  g.replace('\\', '/');
  return g;
}

}  // namespace

CSettingsProfile::CSettingsProfile()
    : settings_(QSettings::IniFormat, QSettings::UserScope, "Norvane", "Wrenfield") {}

CSettingsProfile::CSettingsProfile(const QString& iniPath)
    : settings_(iniPath, QSettings::IniFormat) {}

// Section "A\B" with entry "X" becomes "A/B/X".
QString CSettingsProfile::Key(const std::string& section, const std::string& entry) {
  return Group(section) + '/' + QString::fromStdString(entry);
}

std::string CSettingsProfile::GetProfileString(const std::string& section,
                                               const std::string& entry,
                                               const std::string& defaultValue) {
  QVariant v = settings_.value(Key(section, entry));
  if (!v.isValid()) return defaultValue;
  // Byte arrays are returned unchanged; going through QString would replace bytes that are not
  // valid UTF-8.
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().toStdString();
  return v.toString().toStdString();
}

int CSettingsProfile::GetProfileInt(const std::string& section, const std::string& entry,
                                    int defaultValue) {
  QVariant v = settings_.value(Key(section, entry));
  if (!v.isValid()) return defaultValue;
  // The text form serves both a number still in memory and one read from the file as text. Text
  // that does not parse gives the default, just like a missing key.
  return ParseProfileInt(v.toString().toStdString()).value_or(defaultValue);
}

std::optional<std::vector<uint8_t>> CSettingsProfile::GetProfileBinary(const std::string& section,
                                                                       const std::string& entry) {
  QVariant v = settings_.value(Key(section, entry));
  if (!v.isValid()) return std::nullopt;
  // A value held as text still reads as binary, as its UTF-8 bytes.
  QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool CSettingsProfile::WriteProfileString(const std::string& section, const std::string& entry,
                                          const std::string& value) {
  settings_.setValue(Key(section, entry), QString::fromStdString(value));
  return settings_.status() == QSettings::NoError;
}

bool CSettingsProfile::WriteProfileInt(const std::string& section, const std::string& entry,
                                       int value) {
  settings_.setValue(Key(section, entry), value);
  return settings_.status() == QSettings::NoError;
}

bool CSettingsProfile::WriteProfileBinary(const std::string& section, const std::string& entry,
                                          const std::vector<uint8_t>& value) {
  settings_.setValue(Key(section, entry),
                     QByteArray(reinterpret_cast<const char*>(value.data()), value.size()));
  return settings_.status() == QSettings::NoError;
}

// Removing a group also takes the groups nested in it: removing "A/B" drops "A/B/C" as well.
void CSettingsProfile::DeleteSection(const std::string& section) { settings_.remove(Group(section)); }

}  // namespace ide
