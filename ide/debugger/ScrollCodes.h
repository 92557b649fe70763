// Scroll-bar notification codes the debug windows' scrolling takes.
#pragma once

namespace ide {

enum ScrollCode : int {
  kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
  kScrollTop = 6, kScrollBottom = 7
};

}  // namespace ide
