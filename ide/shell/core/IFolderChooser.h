// The seam to the desktop's folder dialog, so the folder picker can be
// driven in tests.
#pragma once

#include <string>

namespace ide {

class IFolderChooser {
 public:
  virtual ~IFolderChooser() = default;
  // Shows the dialog; false when cancelled. `path` receives the chosen
  // folder's file-system path (empty for an item that has none) and
  // `displayName` its name as shown.
  virtual bool ChooseFolder(const std::string& title, const std::string& start,
                            std::string& path, std::string& displayName) = 0;
};

}  // namespace ide
