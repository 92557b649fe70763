// The undo history of CLucidTextBuffer: the edits with undo,
// undo records and groups, Undo and Redo, and the action descriptions.
//
// Records before m_nUndoPosition are applied, those from it on can be
// redone. A group is the run of records from one flagged UNDO_BEGINGROUP up
// to the next; Undo and Redo process one group. At 1024 records the oldest
// whole group is dropped before a new record is added. One-character texts
// live inside the record, so typing allocates nothing per keystroke.
//
// The saved position follows the records it counts: when the oldest group
// is dropped it moves down with them, and when the redo tail holding it is
// dropped (or it falls off the front) the saved state can no longer be
// reached and becomes -1, so undo and redo can never report the text as
// unmodified when it is not.
#include <algorithm>
#include <cstring>

#include "ide/editor/core/TextBuffer.h"

namespace {

constexpr const char* kActionDescriptions[] = {
    "Unknown", "Paste",  "Delete Selection", "Cut",     "Typing",      "Backspace",
    "Indent",  "Drag And Drop", "Replace",   "Delete",  "Auto Indent",
};

}  // namespace

void CLucidTextBuffer::SUndoRecord::SetText(std::string_view t) {
  textLength = static_cast<int32_t>(t.size());
  text.reset();
  inlineChar = 0;
  if (t.size() == 1) {
    inlineChar = t[0];
  } else if (t.size() > 1) {
    text.reset(new char[t.size()]);
    std::memcpy(text.get(), t.data(), t.size());
  }
}

std::string_view CLucidTextBuffer::SUndoRecord::GetText() const {
  if (textLength == 0) return {};
  if (textLength == 1) return {&inlineChar, 1};
  return {text.get(), static_cast<size_t>(textLength)};
}

bool CLucidTextBuffer::InsertText(ILucidTextBufferView* source, int line, int pos, const char* text, int& endLine,
                                  int& endChar, int action) {
  if (!InternalInsertText(source, line, pos, text, endLine, endChar)) return false;
  bool groupHere = !m_bUndoGroup;
  if (groupHere) BeginUndoGroup(false);
  AddUndoRecord(true, {pos, line}, {endChar, endLine}, text != nullptr ? text : "", action);
  if (groupHere) FlushUndoGroup(source);
  return true;
}

bool CLucidTextBuffer::DeleteText(ILucidTextBufferView* source, int startLine, int startChar, int endLine, int endChar,
                                  int action) {
  if (m_bReadOnly) return false;
  std::string text;
  GetText(startLine, startChar, endLine, endChar, text);
  // The parts of the lines, kept apart when one of them holds a CR.
  std::vector<int32_t> parts;
  if (startLine < endLine && text.find('\r') != std::string::npos) {
    bool lineHoldsCR = false;
    for (int l = startLine; l <= endLine && l < GetLineCount(); ++l) {
      int from = l == startLine ? startChar : 0;
      int to = l == endLine ? endChar : GetLineLength(l);
      if (from > to) from = to;
      parts.push_back(to - from);
      if (std::memchr(GetLineChars(l) + from, '\r', static_cast<size_t>(to - from)) != nullptr) lineHoldsCR = true;
    }
    if (!lineHoldsCR) parts.clear();
  } else if (startLine == endLine && text.find('\r') != std::string::npos) {
    parts.push_back(static_cast<int32_t>(text.size()));
  }
  if (!InternalDeleteText(source, startLine, startChar, endLine, endChar)) return false;
  bool groupHere = !m_bUndoGroup;
  if (groupHere) BeginUndoGroup(false);
  AddUndoRecord(false, {startChar, startLine}, {endChar, endLine}, text, action);
  if (!parts.empty()) {
    SUndoRecord& record = m_aUndoBuf.back();
    record.partCount = static_cast<int32_t>(parts.size());
    record.partLengths.reset(new int32_t[parts.size()]);
    std::memcpy(record.partLengths.get(), parts.data(), parts.size() * sizeof(int32_t));
  }
  if (groupHere) FlushUndoGroup(source);
  return true;
}

void CLucidTextBuffer::AddUndoRecord(bool insert, CTextPos start, CTextPos end, std::string_view text, int action) {
  // The redo tail goes.
  if (m_nUndoPosition < static_cast<int>(m_aUndoBuf.size())) {
    m_aUndoBuf.resize(static_cast<size_t>(m_nUndoPosition));
    if (m_nSyncPosition > m_nUndoPosition) m_nSyncPosition = -1;
  }
  // At the limit the oldest whole group goes. The group being recorded
  // never does: an edit of more lines than the limit (an indent of a whole
  // large file) keeps all its records, or its undo would give back only
  // its later part.
  // Once the open group is known to fill the whole history, the records of
  // a long edit (a Replace All of 100 000 matches) skip the search for the
  // next group's start, which would make each of them cost the group's size.
  const int size = static_cast<int>(m_aUndoBuf.size());
  const bool continuesOpenGroup = m_bUndoGroup && !m_bUndoBeginGroup;
  if (size >= m_nUndoBufSize && size > 0 && !(continuesOpenGroup && m_nOpenGroupStart == 0)) {
    int index = 0;
    do {
      ++index;
    } while (index < size && !(m_aUndoBuf[static_cast<size_t>(index)].flags & UNDO_BEGINGROUP));
    if (index == size && continuesOpenGroup) {
      m_nOpenGroupStart = 0;
    } else {
      m_aUndoBuf.erase(m_aUndoBuf.begin(), m_aUndoBuf.begin() + index);
      if (m_nSyncPosition >= 0) m_nSyncPosition = m_nSyncPosition >= index ? m_nSyncPosition - index : -1;
      m_nOpenGroupStart = std::max(0, m_nOpenGroupStart - index);
      ++m_nDroppedUndoGroups;
    }
  }
  SUndoRecord record;
  record.flags = insert ? UNDO_INSERT : 0;
  if (m_bUndoBeginGroup) {
    record.flags |= UNDO_BEGINGROUP;
    m_bUndoBeginGroup = false;
  }
  record.start = start;
  record.end = end;
  record.action = action;
  record.SetText(text);
  const bool beginsGroup = (record.flags & UNDO_BEGINGROUP) != 0;
  m_aUndoBuf.push_back(std::move(record));
  m_nUndoPosition = static_cast<int>(m_aUndoBuf.size());
  if (beginsGroup) m_nOpenGroupStart = m_nUndoPosition - 1;
}

void CLucidTextBuffer::BeginUndoGroup(bool mergeWithPrevious) {
  m_bUndoGroup = true;
  m_bUndoBeginGroup = m_nUndoPosition == 0 || !mergeWithPrevious;
}

void CLucidTextBuffer::FlushUndoGroup(ILucidTextBufferView* source) {
  if (source != nullptr && m_nUndoPosition > 0) {
    m_bUndoBeginGroup = true;
    const SUndoRecord& last = m_aUndoBuf[static_cast<size_t>(m_nUndoPosition - 1)];
    source->OnEditOperation(last.action, last.GetText());
  }
  m_bUndoGroup = false;
}

void CLucidTextBuffer::ResyncModified() {
  if (m_bModified && m_nSyncPosition == m_nUndoPosition) SetModified(false);
  else if (!m_bModified && m_nSyncPosition != m_nUndoPosition) SetModified(true);
}

bool CLucidTextBuffer::Undo(CTextPos& cursor) {
  if (!CanUndo() || m_bReadOnly) return false;
  for (;;) {
    --m_nUndoPosition;
    const SUndoRecord& record = m_aUndoBuf[static_cast<size_t>(m_nUndoPosition)];
    if (record.flags & UNDO_INSERT) {
      InternalDeleteText(nullptr, record.start.y, record.start.x, record.end.y, record.end.x);
      cursor = record.start;
    } else {
      std::string text(record.GetText());
      int endLine = 0, endChar = 0;
      if (record.partCount > 0) {
        // The recorded parts, skipping the CR LF between them.
        std::vector<std::string_view> parts;
        std::string_view rest(text);
        for (int i = 0; i < record.partCount; ++i) {
          size_t length = std::min(static_cast<size_t>(record.partLengths[i]), rest.size());
          parts.push_back(rest.substr(0, length));
          rest.remove_prefix(std::min(rest.size(), length + 2));
        }
        InternalInsertParts(nullptr, record.start.y, record.start.x, parts, endLine, endChar);
      } else {
        InternalInsertText(nullptr, record.start.y, record.start.x, std::string_view(text), endLine, endChar);
      }
      cursor = record.end;
    }
    if ((record.flags & UNDO_BEGINGROUP) || m_nUndoPosition == 0) break;
  }
  ResyncModified();
  return true;
}

bool CLucidTextBuffer::Redo(CTextPos& cursor) {
  if (!CanRedo() || m_bReadOnly) return false;
  const int size = static_cast<int>(m_aUndoBuf.size());
  for (;;) {
    const SUndoRecord& record = m_aUndoBuf[static_cast<size_t>(m_nUndoPosition)];
    if (record.flags & UNDO_INSERT) {
      std::string text(record.GetText());
      int endLine = 0, endChar = 0;
      InternalInsertText(nullptr, record.start.y, record.start.x, std::string_view(text), endLine, endChar);
      cursor = record.end;
    } else {
      InternalDeleteText(nullptr, record.start.y, record.start.x, record.end.y, record.end.x);
      cursor = record.start;
    }
    ++m_nUndoPosition;
    if (m_nUndoPosition == size || (m_aUndoBuf[static_cast<size_t>(m_nUndoPosition)].flags & UNDO_BEGINGROUP)) break;
  }
  ResyncModified();
  return true;
}

bool CLucidTextBuffer::GetActionDescription(int action, std::string& text) const {
  if (action < 0 || action >= static_cast<int>(sizeof kActionDescriptions / sizeof kActionDescriptions[0])) {
    text.clear();
    return false;
  }
  text = kActionDescriptions[action];
  return true;
}

bool CLucidTextBuffer::GetUndoDescription(std::string& text) const {
  text.clear();
  if (!CanUndo()) return false;
  // The first record of the group that Undo would process.
  int index = m_nUndoPosition - 1;
  while (index > 0 && !(m_aUndoBuf[static_cast<size_t>(index)].flags & UNDO_BEGINGROUP)) --index;
  if (!GetActionDescription(m_aUndoBuf[static_cast<size_t>(index)].action, text)) text.clear();
  return !text.empty();
}

bool CLucidTextBuffer::GetRedoDescription(std::string& text) const {
  text.clear();
  if (!CanRedo()) return false;
  if (!GetActionDescription(m_aUndoBuf[static_cast<size_t>(m_nUndoPosition)].action, text)) text.clear();
  return !text.empty();
}
