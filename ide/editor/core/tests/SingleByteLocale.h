// A Latin-1 process locale for the tests of the C-locale character rules:
// under it <cctype> calls 0xC0 to 0xFE letters (0xE9 is e-acute, upper
// case 0xC9). It is taken from the system, else built with localedef into
// a temporary folder; C.UTF-8 is the last resort. Returns the name set.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>

inline std::string SetSingleByteLocale() {
  for (const char* name : {"de_DE.ISO-8859-1", "en_US.ISO-8859-1", "fr_FR.ISO-8859-1"})
    if (std::setlocale(LC_ALL, name) != nullptr) return name;
  const std::string folder = ::testing::TempDir() + "regexp-locale";
  const std::string command = "mkdir -p '" + folder + "' && localedef -i de_DE -f ISO-8859-1 '" + folder +
                              "/de_DE.ISO-8859-1' >/dev/null 2>&1";
  if (std::system(command.c_str()) == 0 || std::ifstream(folder + "/de_DE.ISO-8859-1/LC_CTYPE")) {
    setenv("LOCPATH", folder.c_str(), 1);
    const char* set = std::setlocale(LC_ALL, "de_DE.ISO-8859-1");
    unsetenv("LOCPATH");
    if (set != nullptr) return set;
  }
  if (std::setlocale(LC_ALL, "C.UTF-8") != nullptr) return "C.UTF-8";
  return "C";
}
