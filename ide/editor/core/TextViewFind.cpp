// The text view's find engine, repeat find and the brace commands.
//
// A search prepares its pattern once (unescaped, upper-cased without match
// case, a regular expression compiled once) and then walks the lines of the
// block, each in a copy of its part. Upward regular-expression searches
// take the rightmost start at which the pattern matches the line's part
// before the start, found by repeating the leftward-first search from
// one byte after the last match start, so "^" and "\<" see the real line.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "ide/editor/core/AsciiChar.h"
#include "ide/editor/core/FindText.h"
#include "ide/editor/core/RegExp.h"
#include "ide/editor/core/TextViewCore.h"
#include "ide/res/ResourceAccess.h"
#include "ide/shell/core/IPrompt.h"

namespace {

// Walks the lines of a document for a match, downwards or upwards, and builds repeat find, the
// search through all documents and the brace jumps on that walk. FindTextInBlock hands SSearch one
// line part at a time and turns the offset it gets back into a text position. A result of -1 means
// no match; callers test for >= 0, since a regular expression can match zero characters.
// HighlightText then makes the hit the selection and puts the cursor at its end, where the next
// search begins.
void UpperCase(std::string& text) {
  for (char& c : text) c = AsciiUpper(c);
}

// One prepared search.
struct SSearch {
  uint32_t flags = 0;
  std::string pattern;  // unescaped, upper-cased without match case
  std::unique_ptr<CRegExp> regexp;  // the pattern as searched (whole word wrapped)
  std::unique_ptr<CRegExp> bare;    // the bare pattern, for whole-word refinement

  SSearch(const std::string& text, uint32_t f) : flags(f), pattern(UnescapeSearchText(text)) {
    // Must follow the same flag as the upper-casing in takePart: with one side changed and the
    // other not, letters would no longer compare equal.
    if (!(flags & FIND_MATCH_CASE)) UpperCase(pattern);
    if (flags & FIND_REGEXP) {
      const bool ignoreCase = !(flags & FIND_MATCH_CASE);
      if (flags & FIND_WHOLE_WORD) {
        // The two groups take the neighbouring characters into the match, so its offset and length
        // are too wide until Refine cuts them back to the bare pattern.
        const std::string wrapped = "(^|[^a-zA-Z0-9_])" + pattern + "([^a-zA-Z0-9_]|$)";
        regexp = std::make_unique<CRegExp>(wrapped.c_str(), ignoreCase);
        bare = std::make_unique<CRegExp>(pattern.c_str(), ignoreCase);
      } else {
        regexp = std::make_unique<CRegExp>(pattern.c_str(), ignoreCase);
      }
    }
  }

  // The refinement of a whole-word match by the bare pattern.
  bool Refine(int& offset, int& length) {
    if (!bare) return true;
    // For "foo" in "x foo;" the wrapped match is " foo;" at 1. The bare pattern matches at 1
    // inside that text, so the offset becomes 2 and the length 3.
    const std::string matched = regexp->MatchText(0);
    if (!bare->Match(matched.data(), matched.size(), 0)) return false;
    offset += bare->MatchStart(0);
    length = bare->MatchLength(0);
    return true;
  }

  // The first match in the part, its offset and length; false for none.
  bool Forward(const std::string& part, int& offset, int& length) {
    // Tested first, so a character set wins over the regular expression flag; a hit is one
    // character long.
    if (flags & FIND_CHARSET) {
      const size_t at = part.find_first_of(pattern);
      if (at == std::string::npos) return false;
      offset = static_cast<int>(at), length = 1;
      return true;
    }
    if (flags & FIND_REGEXP) {
      if (!regexp->Match(part.data(), part.size(), 0)) return false;
      offset = regexp->MatchStart(0), length = regexp->MatchLength(0);
      return Refine(offset, length);
    }
    offset = FindStringInLine(part.data(), part.size(), pattern.c_str(), (flags & FIND_WHOLE_WORD) != 0);
    length = static_cast<int>(pattern.size());
    return offset >= 0;
  }

  // The last match in the part (nearest to its end).
  bool Backward(const std::string& part, int& offset, int& length) {
    if (flags & FIND_CHARSET) {
      const size_t at = part.find_last_of(pattern);
      if (at == std::string::npos) return false;
      offset = static_cast<int>(at), length = 1;
      return true;
    }
    if (flags & FIND_REGEXP) {
      int start = -1;
      // Going on from start + 1 moves forward even after an empty match, so the loop ends. For
      // "a+" in "baaa" the starts are 1, 2 and 3, and the result is the single "a" at 3.
      for (size_t from = 0; from <= part.size() && regexp->Match(part.data(), part.size(), from);) {
        start = regexp->MatchStart(0);
        from = static_cast<size_t>(start) + 1;
      }
      // The loop's last attempt may have failed, so the match is run again at the kept start to
      // give MatchStart, MatchLength and Refine the right data.
      if (start < 0 || !regexp->Match(part.data(), part.size(), static_cast<size_t>(start))) return false;
      offset = regexp->MatchStart(0), length = regexp->MatchLength(0);
      return Refine(offset, length);
    }
    if (pattern.empty()) return false;
    // With both strings reversed, the first hit is the last one of the real part. For "ab" in
    // "abcab" it is at 0 in "bacba", which gives 5 - 2 - 0 = 3.
    std::string reversedPart(part.rbegin(), part.rend()), reversedPattern(pattern.rbegin(), pattern.rend());
    const int o = FindStringInLine(reversedPart.data(), reversedPart.size(), reversedPattern.c_str(), (flags & FIND_WHOLE_WORD) != 0);
    if (o < 0) return false;
    length = static_cast<int>(pattern.size());
    offset = static_cast<int>(part.size()) - length - o;
    return true;
  }
};

}  // namespace

// Returns the length of the match and puts its position in found, which stays untouched when the
// result is -1.
int CTextViewCore::FindTextInBlock(const std::string& text, CTextPos start, CTextPos blockStart, CTextPos blockEnd,
                                   uint32_t flags, bool wrap, CTextPos& found) {
  if (blockStart == blockEnd || text.empty()) return -1;
  const int count = GetLineCount();
  start = ClampPos(start);
  // A start inside a word moves to the word's edge, since the part is cut at the start and a piece
  // of a word would pass for a whole one. Downwards from 3 in "foobar" the part would be "bar";
  // the start goes to 6 instead.
  if (flags & FIND_WHOLE_WORD) {
    const bool up = (flags & FIND_DIRECTION_UP) != 0;
    while (start.x != 0 && start.x != GetLineLength(start.y) && IsWordChar(start.y, start.x) &&
           IsWordChar(start.y, start.x - 1))
      start.x += up ? -1 : 1;
  }
  if (start < blockStart) start = blockStart;
  if (blockEnd < start) return -1;
  SSearch search(text, flags);
  if (search.pattern.empty()) return -1;
  const bool ignoreCase = !(flags & FIND_MATCH_CASE);
  std::string part;
  auto takePart = [&](int line, int from, int to) {
    std::string_view chars = Line(line);
    // Bounding from first and then to by from keeps substr inside the line and the count from
    // going negative before the cast. The part is a copy, so upper-casing leaves the buffer alone.
    from = std::clamp(from, 0, static_cast<int>(chars.size()));
    to = std::clamp(to, from, static_cast<int>(chars.size()));
    part.assign(chars.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    // A NUL inside the line ends the C-string searches there.
    if (ignoreCase) UpperCase(part);
  };
  if (!(flags & FIND_DIRECTION_UP)) {
    for (;;) {
      const int lastLine = std::min(blockEnd.y, count - 1);
      for (int line = start.y; line <= lastLine; ++line) {
        const int from = line == start.y ? start.x : 0;
        takePart(line, from, GetLineLength(line));
        if (part.empty()) continue;
        int offset = 0, length = 0;
        if (!search.Forward(part, offset, length)) continue;
        // Only the start of the match is held against the block's end. The break leaves the line
        // loop, so a wrap can still follow.
        if (line == blockEnd.y && from + offset >= blockEnd.x) break;
        found = {from + offset, line};
        return length;
      }
      if (!wrap) return -1;
      // Cleared so that the second pass, which runs from the top of the block, is the last one.
      wrap = false;
      start = blockStart;
    }
  }
  for (;;) {
    for (int line = start.y; line >= 0; --line) {
      // The part ends at the start position, so a hit must lie wholly before it. It begins at
      // column 0, so the offset is already the column.
      const int to = line == start.y ? start.x : GetLineLength(line);
      takePart(line, 0, to);
      if (part.empty()) continue;
      int offset = 0, length = 0;
      if (!search.Backward(part, offset, length)) continue;
      found = {offset, line};
      return length;
    }
    if (!wrap) return -1;
    wrap = false;
    start = {GetLineLength(count - 1), count - 1};
  }
}

int CTextViewCore::FindText(const std::string& text, CTextPos start, uint32_t flags, bool wrap, CTextPos& found) {
  const int last = GetLineCount() - 1;
  return FindTextInBlock(text, start, {0, 0}, {GetLineLength(last), last}, flags, wrap, found);
}

bool CTextViewCore::HighlightText(CTextPos pos, int length) {
  m_ptCursorPos = ClampPos({pos.x + length, pos.y});
  m_ptAnchor = m_ptCursorPos;
  SetSelection(pos, m_ptCursorPos);
  m_nIdealCharPos = CharToColumn(m_ptCursorPos.y, m_ptCursorPos.x);
  UpdateCaret();
  EnsureVisible(m_ptCursorPos);
  return true;
}

// Steps one position on, counting the end of a line as a position of its own: in "ab" x goes 0, 1,
// 2 and then to 0 on the next line. At the end of the document it returns false and leaves pos
// alone.
bool CTextViewCore::NextCharPos(CTextPos& pos) {
  if (pos.x < GetLineLength(pos.y)) {
    ++pos.x;
    return true;
  }
  if (pos.y < GetLineCount() - 1) {
    pos = {0, pos.y + 1};
    return true;
  }
  return false;
}

// Puts the argument in for "%s" by hand, so a percent sign in the searched text is copied as it is
// and not read as a format.
std::string LoadFormattedString(uint32_t id, const std::string& argument) {
  const std::string format = platform::LoadString(IdeStringTable(), id);
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      out += argument;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// The search reports a miss only as -1, so the pattern is prepared a second time here to ask for
// its compile error before the plain not-found text is chosen.
std::string CTextViewCore::NotFoundMessage(const std::string& text, uint32_t flags) {
  if (flags & FIND_REGEXP) {
    // The bare pattern first: its error is the one of the text as typed.
    const SSearch search(text, flags);
    for (const CRegExp* re : {search.bare.get(), search.regexp.get()})
      if (re != nullptr && re->ErrorCode() != 0) return RefusedRegExpMessage(text, re->ErrorText());
  }
  return LoadFormattedString((flags & FIND_REGEXP) ? 10001 : 10000, text);
}

void CTextViewCore::ShowMessage(const std::string& text) {
  if (m_pPrompt != nullptr) m_pPrompt->Ask({{}, text, ide::PromptButtons::Ok, ide::PromptIcon::Information});
}

void CTextViewCore::RepeatFind(uint32_t flags) {
  const SLastSearch& last = LastSearch();
  if (!last.valid) return;
  const bool up = (flags & FIND_DIRECTION_UP) != 0;
  // HighlightText leaves the cursor behind the hit, so an upward search from there would find the
  // same hit again. Starting at the front of the selection gets past it.
  if (up && HasSelection()) {
    CTextPos start, end;
    GetSelection(start, end);
    m_ptCursorPos = start;
  }
  CTextPos found;
  if (!(flags & FIND_ALL_DOCUMENTS)) {
    const int length = FindText(last.text, m_ptCursorPos, flags, true, found);
    if (length >= 0) {
      HighlightText(found, length);
    } else {
      ShowMessage(NotFoundMessage(last.text, flags));
    }
    return;
  }
  if (!FindInAllDocuments(last.text, m_ptCursorPos, flags)) ShowMessage(NotFoundMessage(last.text, flags));
}

// Goes round all views without wrapping in any of them: this view from start on, the other views
// from their edge, and last this view again from its own edge, which reaches the part on the other
// side of start.
bool CTextViewCore::FindInAllDocuments(const std::string& text, CTextPos start, uint32_t flags) {
  const bool up = (flags & FIND_DIRECTION_UP) != 0;
  CTextPos found;
  int length = FindText(text, start, flags, false, found);
  if (length >= 0) {
    HighlightText(found, length);
    return true;
  }
  auto fromEdge = [up](CTextViewCore& view) {
    const int lastLine = view.GetLineCount() - 1;
    return up ? CTextPos{view.GetLineLength(lastLine), lastLine} : CTextPos{0, 0};
  };
  for (CTextViewCore* view : GetAllDocumentViews()) {
    if (view == nullptr || view == this) continue;
    length = view->FindText(text, fromEdge(*view), flags, false, found);
    if (length >= 0) {
      view->ActivateView();
      view->HighlightText(found, length);
      return true;
    }
  }
  length = FindText(text, fromEdge(*this), flags, false, found);
  if (length < 0) return false;
  HighlightText(found, length);
  return true;
}

void CTextViewCore::OnEditRepeat() { RepeatFind(LastSearch().flags); }

// Flips the direction of the last search, so after an upward search this one goes down. The stored
// flags are not changed, and OnEditRepeat keeps its direction.
void CTextViewCore::OnEditFindPrevious() { RepeatFind(LastSearch().flags ^ FIND_DIRECTION_UP); }

// ---- Braces ----

namespace {

char Partner(char c) {
  switch (c) {
    case '{': return '}';
    case '}': return '{';
    case '[': return ']';
    case ']': return '[';
    case '(': return ')';
    case ')': return '(';
    default: return 0;
  }
}

bool IsOpening(char c) { return c == '{' || c == '[' || c == '('; }

}  // namespace

void CTextViewCore::OnMatchBrace() {
  const CTextPos cursor = m_ptCursorPos;
  std::string_view line = Line(cursor.y);
  if (cursor.x >= static_cast<int>(line.size())) return;
  const char brace = line[static_cast<size_t>(cursor.x)];
  const char partner = Partner(brace);
  if (partner == 0) return;
  const bool opening = IsOpening(brace);
  const uint32_t flags = FIND_CHARSET | FIND_MATCH_CASE | (opening ? 0 : FIND_DIRECTION_UP);
  const std::string set{brace, partner};
  CTextPos from = cursor;
  // A downward search includes the character at its start, so it must begin behind the opening
  // brace or it would count that brace twice. An upward search leaves that character out and needs
  // no step.
  if (opening && !NextCharPos(from)) {
    Beep();
    return;
  }
  int depth = 1;
  CTextPos found;
  while (depth > 0) {
    if (FindText(set, from, flags, false, found) < 0) break;
    const char c = Line(found.y)[static_cast<size_t>(found.x)];
    // Counts only this kind of brace. In "(a(b))" from 0 the depth goes to 2 at 2, to 1 at 4 and
    // to 0 at 5, which is the partner.
    depth += c == brace ? 1 : -1;
    if (depth == 0) break;
    from = found;
    if (opening && !NextCharPos(from)) break;
  }
  // Without a partner the cursor stays where it was, which OnMatchBraceExtend relies on to see
  // that nothing was found.
  if (depth != 0) {
    Beep();
    return;
  }
  SetCursorPos(found);
  m_ptAnchor = found;
  SetSelection(found, found);
  EnsureVisible(found);
}

void CTextViewCore::OnMatchBraceExtend() {
  const CTextPos before = m_ptCursorPos;
  OnMatchBrace();
  const CTextPos after = m_ptCursorPos;
  if (after == before) return;
  CTextPos start = std::min(before, after);
  const CTextPos end = std::max(before, after);
  // Steps over the opening brace, so the selection holds the text between the braces and neither
  // brace: for "(ab)" it runs from 1 to 3.
  NextCharPos(start);
  m_ptAnchor = start;
  SetSelection(start, end);
  m_ptCursorPos = end;
  UpdateCaret();
}

void CTextViewCore::OnLevelDown() {
  CTextPos found;
  // A brace right at the cursor counts too. OnMatchBrace then carries the cursor from the opening
  // brace found to its partner.
  if (FindText("{[(", m_ptCursorPos, FIND_CHARSET, false, found) < 0) {
    Beep();
    return;
  }
  SetCursorPos(found);
  OnMatchBrace();
}
