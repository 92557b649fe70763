// The page layout of printing a text: the print area inside the page's
// margins and the header and footer bands, and the breaking of the lines
// into pages over a callback that measures a line's printed height.
#pragma once

#include <functional>
#include <vector>

struct SPrintRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Margins in hundredths of a millimetre.
struct SPrintMargins {
  int left = 1000, right = 1000, top = 1000, bottom = 1000;
};

// The area the lines go in: the page rectangle less the margins
// (converted at the device's dots per inch), less 1.5 line heights at the
// top with the header and at the bottom with the footer.
SPrintRect ComputePrintArea(const SPrintRect& page, const SPrintMargins& margins, int dpiX, int dpiY,
                            int lineHeight, bool header, bool footer);

// The first line of each page. Page 1 starts at line 0; a line whose
// bottom passes the area's bottom starts the next page. A line taller than
// the area (or an area with no height) gets a page of its own, so every
// page holds at least one line. An empty text is one page.
std::vector<int> BreakPages(int lineCount, const std::function<int(int line)>& lineHeight, const SPrintRect& area);
