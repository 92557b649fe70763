// Command and resource ids the shell's code names. The whole list of ids,
// with their menu texts, is in ide/res/README.md.
#pragma once

#include <cstdint>

namespace ide {

enum : uint32_t {
  // Resources
  IDR_MAINFRAME = 4002,    // the frame's menu, accelerators and Standard toolbar
  IDR_SOURCETYPE = 4010,   // the source document's menu
  IDR_DEBUG_MAIN = 4150,   // the frame's menu while debugging
  IDR_DEBUG_SOURCE = 4151, // the source menu while debugging
  IDR_BUILD_TOOLBAR = 4011,
  IDR_EDIT_TOOLBAR = 4014,
  IDR_DEBUG_TOOLBAR = 4155,  // its buttons are drawn from bitmap 4158

  // File
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_CLOSE = 57602,
  ID_FILE_SAVE = 57603,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_PAGE_SETUP = 57605,
  ID_FILE_PRINT_SETUP = 57606,
  ID_FILE_PRINT = 57607,
  ID_FILE_MRU_FILE1 = 57616,  // to 57619
  ID_APP_EXIT = 57665,
  ID_APP_ABOUT = 57664,
  ID_FILE_SAVE_ALL = 32889,
  ID_WINDOW_CLOSE_ALL = 32971,
  ID_FILE_MRU_PROJECT1 = 32974,  // to 32989

  // Project
  ID_PROJECT_OPEN = 32886,
  ID_PROJECT_SAVE = 32888,
  ID_PROJECT_CLOSE = 32884,
  ID_PROJECT_NEW = 32885,
  ID_PROJECT_ADD = 32930,         // "&Add to Project..."
  ID_PROJECT_REMOVE = 32932,      // "&Remove from Project..."
  ID_TREE_COMPILE = 32890,        // the tree's "&Compile"
  ID_TREE_OPEN = 32891,           // the tree's "&Open"
  ID_TREE_REMOVE = 32892,         // the tree's "&Remove"
  ID_TREE_FILE_SETTINGS = 33010,  // the tree's (and the source view's) "&File Settings..."

  // View
  ID_VIEW_WORKSPACE = 32970,
  ID_VIEW_OUTPUT = 32955,
  ID_VIEW_WATCH = 32973,
  ID_VIEW_BUILD_TOOLBAR = 32956,
  ID_VIEW_STANDARD_TOOLBAR = 32958,
  ID_VIEW_EDIT_TOOLBAR = 32957,
  ID_VIEW_DEBUG_TOOLBAR = 33058,
  ID_VIEW_STATUS_BAR = 59393,
  ID_TOOLS_ENVIRONMENT = 32951,

  // Debug
  ID_DEBUG_START = 33017,
  ID_DEBUG_STOP = 34108,

  // Help
  ID_HELP_INDEX = 57666,
  ID_HELP_FINDER = 57667,
  ID_CONTEXT_HELP = 57669,
  ID_HELP_CONTENTS = 32893,
  ID_HELP_SEARCH = 32895,

  // Window
  ID_WINDOW_CASCADE = 57650,
  ID_WINDOW_TILE_HORZ = 57651,

  // Output lists' context menu
  ID_OUTPUT_CLEAR = 32990,
  ID_OUTPUT_COPY = 32991,

  // Shell services: the output lists' menu 4134, Find in Files, Stop Build
  IDR_OUTPUT_MENU = 4134,
  ID_OUTPUT_CLEAR_LINES = 33001,  // "&Clear"
  ID_OUTPUT_COPY_LINE = 33004,    // "Co&py"
  ID_OUTPUT_COPY_ALL = 33002,     // "Copy &All"
  ID_OUTPUT_SAVE = 33003,         // "&Save to..."
  ID_GOTO_ERROR = 32848,          // "&Go to error"
  ID_FIND_IN_FILES = 32836,
  ID_BUILD_STOP = 32805,
};

constexpr int kRecentFiles = 4;
constexpr int kRecentProjects = 4;

}  // namespace ide
