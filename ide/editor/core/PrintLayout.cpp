// Page layout of printing.
#include "ide/editor/core/PrintLayout.h"

namespace {

// Hundredths of a millimetre to device units.
int ToDevice(int hundredths, int dpi) { return static_cast<int>(static_cast<long long>(hundredths) * dpi / 2540); }

}  // namespace

SPrintRect ComputePrintArea(const SPrintRect& page, const SPrintMargins& margins, int dpiX, int dpiY,
                            int lineHeight, bool header, bool footer) {
  SPrintRect area;
  // Whole device units, rounded down: a margin of 1000 at 600 dpi gives 1000 * 600 / 2540 = 236.
  area.left = page.left + ToDevice(margins.left, dpiX);
  area.right = page.right - ToDevice(margins.right, dpiX);
  area.top = page.top + ToDevice(margins.top, dpiY);
  area.bottom = page.bottom - ToDevice(margins.bottom, dpiY);
  const int band = lineHeight * 3 / 2;
  if (header) area.top += band;
  if (footer) area.bottom -= band;
  return area;
}

std::vector<int> BreakPages(int lineCount, const std::function<int(int line)>& lineHeight, const SPrintRect& area) {
  std::vector<int> starts{0};
  if (lineCount <= 0) return starts;
  long long y = static_cast<long long>(area.top) + lineHeight(0);
  for (int line = 1; line < lineCount; ++line) {
    const int height = lineHeight(line);
    y += height;
    if (y > area.bottom) {
      starts.push_back(line);
      // The line that overflowed is already on the new page, so its height counts there.
      y = static_cast<long long>(area.top) + height;
    }
  }
  return starts;
}
