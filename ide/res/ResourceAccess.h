// The IDE's compiled-in resources (generated from the files of this folder).
#pragma once

#include "platform/Resources.h"

// strings.txt: the string table.
const platform::StringTable& IdeStringTable();
// menus.txt: the menus, accelerators and toolbars.
platform::ByteResource IdeMenuText();
// glyphs.png: the toolbar glyphs, 16 x 16 pixels each, side by side.
platform::ByteResource IdeGlyphStrip();
// glyphs.txt: the column of each command's glyph in the strip.
const platform::StringTable& IdeGlyphColumns();
// margin-marks.bmp: the text view's margin marks (bitmap 4004), 17 images
// of 16 x 16 pixels side by side, white transparent.
platform::ByteResource IdeMarginMarks();
