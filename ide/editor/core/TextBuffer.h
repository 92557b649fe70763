// CLucidTextBuffer: the text of one edited file as an array of
// lines with a flag word each, an undo/redo history, the file's
// line-separator mode, a read-only flag and a modified flag. It loads and
// saves the file (the save is atomic: a temporary file beside the target,
// flushed and renamed over it, with the target's mode), performs every
// insertion and deletion, and tells the attached views what changed.
//
// Views are plain interfaces here (ILucidTextBufferView); the Qt text view
// implements it. Positions are (character, line) pairs, both 0-based.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct CTextPos {
  int32_t x = 0;  // character index in the line (bytes; a tab is one)
  int32_t y = 0;  // line index
  friend bool operator==(const CTextPos&, const CTextPos&) = default;
};
inline bool operator<(const CTextPos& a, const CTextPos& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }

// Line flags.
constexpr uint32_t LF_BOOKMARK_FIRST = 0x1;       // 0x1 << n: numbered bookmark n = 0..9 (stored)
constexpr uint32_t LF_EXECUTION = 0x10000;        // execution point (reported by views)
constexpr uint32_t LF_BREAKPOINT = 0x20000;       // breakpoint (reported by views)
constexpr uint32_t LF_MARKED = 0x40000;           // marked target line, at most one (stored)
constexpr uint32_t LF_BOOKMARK = 0x80000;         // plain bookmark, any number (stored)
constexpr uint32_t LF_DARK_YELLOW = 0x100000;     // dark yellow background
constexpr uint32_t LF_BREAK_ON_EXECUTION = 0x200000;  // breakpoint on the execution line
constexpr uint32_t LF_EXECUTABLE = 0x800000;      // executable line (reported by the source view)

// Update hints passed to the views.
constexpr uint32_t UPDATE_HORZRANGE = 0x0001;  // the longest line may have changed
constexpr uint32_t UPDATE_VERTRANGE = 0x0002;  // the number of lines changed
constexpr uint32_t UPDATE_SINGLELINE = 0x0100; // exactly one line changed
constexpr uint32_t UPDATE_FLAGSONLY = 0x0200;  // only the line's flags changed
constexpr uint32_t UPDATE_FONT = 0x0400;       // take the font again from the options
constexpr uint32_t UPDATE_RESET = 0x1000;      // everything changed

// Line-separator modes.
constexpr int CRLF_MODE_AUTO = -1;  // detect on load, the buffer's mode on save
constexpr int CRLF_MODE_DOS = 0;    // CR LF
constexpr int CRLF_MODE_LFCR = 1;   // LF CR
constexpr int CRLF_MODE_UNIX = 2;   // LF

// Undo actions (for display only).
enum ELucidAction : int {
  CE_ACTION_UNKNOWN = 0, CE_ACTION_PASTE = 1, CE_ACTION_DELSEL = 2, CE_ACTION_CUT = 3,
  CE_ACTION_TYPING = 4, CE_ACTION_BACKSPACE = 5, CE_ACTION_INDENT = 6, CE_ACTION_DRAGDROP = 7,
  CE_ACTION_REPLACE = 8, CE_ACTION_DELETE = 9, CE_ACTION_AUTOINDENT = 10,
};

// How an edit moves a view's positions (cursor, anchor, selection, top line).
class CUpdateContext {
 public:
  virtual ~CUpdateContext() = default;
  virtual void RecalcPoint(CTextPos& pos) = 0;
};

class CInsertContext : public CUpdateContext {
 public:
  CInsertContext(CTextPos start, CTextPos end) : m_ptStart(start), m_ptEnd(end) {}
  void RecalcPoint(CTextPos& pos) override;
  CTextPos m_ptStart;  // insertion point
  CTextPos m_ptEnd;    // just after the inserted text
};

class CDeleteContext : public CUpdateContext {
 public:
  CDeleteContext(CTextPos start, CTextPos end) : m_ptStart(start), m_ptEnd(end) {}
  void RecalcPoint(CTextPos& pos) override;
  CTextPos m_ptStart;  // start of the deleted block
  CTextPos m_ptEnd;    // its end (exclusive)
};

// What the buffer asks of an attached view (the Qt CLucidTextView).
class ILucidTextBufferView {
 public:
  virtual ~ILucidTextBufferView() = default;
  virtual void UpdateView(ILucidTextBufferView* source, CUpdateContext* context, uint32_t hints,
                          int line) = 0;
  virtual void OnEditOperation(int /*action*/, std::string_view /*text*/) {}
};

class CLucidTextBuffer {
 public:
  CLucidTextBuffer() = default;
  virtual ~CLucidTextBuffer();
  CLucidTextBuffer(const CLucidTextBuffer&) = delete;
  CLucidTextBuffer& operator=(const CLucidTextBuffer&) = delete;

  // Lifecycle, load and save.
  bool InitNew(int crlfMode = CRLF_MODE_DOS);
  bool LoadFromFile(const std::string& path, int crlfMode = CRLF_MODE_AUTO);
  bool SaveToFile(const std::string& path, int crlfMode = CRLF_MODE_AUTO, bool clearModified = true);
  // How a load shares a large file among threads: a file of at least
  // parallelFrom bytes is read and cut into lines in parts of at least
  // minPart bytes, by up to maxThreads threads (0: as many as the machine
  // runs at once, at most 8). The lines are those of a load by one thread.
  struct SLoadSplit {
    size_t parallelFrom = size_t{8} << 20;
    size_t minPart = size_t{2} << 20;
    int maxThreads = 0;
  };
  void SetLoadSplit(const SLoadSplit& split) { m_loadSplit = split; }
  // The most memory a loaded text may take, its bytes and its line table
  // together (0: half the machine's physical memory); a file that needs
  // more is refused with a message before the table is made.
  void SetLoadMemoryBound(size_t bytes) { m_loadMemoryBound = bytes; }
  // The threads that read the file the last load took (1: read in order).
  int GetLoadThreads() const { return m_nLoadThreads; }
  void FreeAll();
  // Takes the lines and line-separator mode of another buffer (which is left
  // empty): a text loaded aside replaces this one in one step, without
  // undo records, unmodified, and the views are told once.
  void TakeTextOf(CLucidTextBuffer& other);
  bool IsInitialized() const { return m_bInit; }
  // The operating system's text of the last failed load or save.
  const std::string& GetLastErrorText() const { return m_lastError; }

  // Lines without undo or notification.
  void InsertLine(const char* text, int length = -1, int index = -1);
  void AppendLine(int index, const char* text, int length = -1);
  int GetLineCount() const { return static_cast<int>(m_aLines.size()); }
  int GetLineLength(int line) const { return m_aLines[line].length; }
  const char* GetLineChars(int line) const { return m_aLines[line].chars; }
  uint32_t GetLineFlags(int line) const { return m_aLines[line].flags; }
  int GetLineCapacity(int line) const { return m_aLines[line].capacity; }
  std::string_view GetLine(int line) const { return {GetLineChars(line), static_cast<size_t>(GetLineLength(line))}; }

  // Line flags and bookmarks.
  int FindLineWithFlag(uint32_t mask) const;
  int GetLineWithFlag(uint32_t mask) const;
  void SetLineFlag(int line, uint32_t flag, bool set, bool removeFromPrevious = true);
  int FindNextBookmarkLine(int line = 0) const;
  int FindPrevBookmarkLine(int line = 0) const;

  // Text.
  void GetText(int startLine, int startChar, int endLine, int endChar, std::string& text,
               const char* separator = nullptr) const;
  bool InsertText(ILucidTextBufferView* source, int line, int pos, const char* text, int& endLine,
                  int& endChar, int action = CE_ACTION_UNKNOWN);
  bool DeleteText(ILucidTextBufferView* source, int startLine, int startChar, int endLine, int endChar,
                  int action = CE_ACTION_UNKNOWN);
  bool InternalInsertText(ILucidTextBufferView* source, int line, int pos, const char* text, int& endLine,
                          int& endChar);
  // The same for a text that may hold NUL bytes (undo and redo of lines
  // loaded from a file that has them).
  bool InternalInsertText(ILucidTextBufferView* source, int line, int pos, std::string_view text, int& endLine,
                          int& endChar);
  // Inserts the first part at the position and every further part as a
  // line of its own, whatever bytes the parts hold.
  bool InternalInsertParts(ILucidTextBufferView* source, int line, int pos,
                           const std::vector<std::string_view>& parts, int& endLine, int& endChar);
  bool InternalDeleteText(ILucidTextBufferView* source, int startLine, int startChar, int endLine,
                          int endChar);

  // Undo.
  void BeginUndoGroup(bool mergeWithPrevious = false);
  void FlushUndoGroup(ILucidTextBufferView* source);
  bool CanUndo() const { return m_nUndoPosition > 0; }
  bool CanRedo() const { return m_nUndoPosition < static_cast<int>(m_aUndoBuf.size()); }
  bool Undo(CTextPos& cursor);
  bool Redo(CTextPos& cursor);
  bool GetUndoDescription(std::string& text) const;
  bool GetRedoDescription(std::string& text) const;
  virtual bool GetActionDescription(int action, std::string& text) const;
  int GetUndoRecordCount() const { return static_cast<int>(m_aUndoBuf.size()); }
  int GetUndoPosition() const { return m_nUndoPosition; }
  // Groups that fell off the front of a full history since the text was
  // made or loaded: their edits can no longer be undone.
  int GetDroppedUndoGroups() const { return m_nDroppedUndoGroups; }
  int GetSyncPosition() const { return m_nSyncPosition; }
  // Puts back the saved position a save replaced, when the file got its
  // old contents back (a build's temporary save): the text is modified,
  // and undo or redo to that position makes it unmodified again.
  void RestoreSyncPosition(int position) {
    m_nSyncPosition = position;
    SetModified(true);
  }

  // Flags.
  virtual void SetModified(bool modified) { m_bModified = modified; }
  bool IsModified() const { return m_bModified; }
  bool GetReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
  int GetCRLFMode() const { return m_nCRLFMode; }
  void SetCRLFMode(int mode) { m_nCRLFMode = mode; }

  // Views.
  void AddView(ILucidTextBufferView* view);
  void RemoveView(ILucidTextBufferView* view);
  void UpdateViews(ILucidTextBufferView* source, CUpdateContext* context, uint32_t hints, int line = -1);
  // A view position is an index into the attached views; -1 is the end.
  int GetFirstViewPosition() const { return m_views.empty() ? -1 : 0; }
  ILucidTextBufferView* GetNextView(int& position) const;

  static constexpr int kUndoBufSize = 1024;  // records kept
  static constexpr int kLoadChunk = 32768;   // room a load keeps past the file's size for its last read
  static constexpr int kReadPiece = 256 << 10;  // bytes a load reads and cuts into lines at a time

 protected:
  // Made without arguments it is left unset, so that a load can size its
  // line array at once and fill its parts from several threads; make one
  // with {} to have it empty.
  struct SLineInfo {
    char* chars;      // not terminated; owned, or in a load block of the buffer
    int32_t length;   // characters
    int32_t capacity; // (length / 16 + 1) * 16 at the last allocation
    uint32_t flags;   // line flags
    bool owned;       // chars is this line's own allocation

    SLineInfo() = default;
    SLineInfo(SLineInfo&& o) noexcept { Take(o); }
    SLineInfo& operator=(SLineInfo&& o) noexcept {
      if (this != &o) {
        Release();
        Take(o);
      }
      return *this;
    }
    ~SLineInfo() { Release(); }
    void Release() {
      if (owned) delete[] chars;
      chars = nullptr;
      owned = false;
    }
    void Take(SLineInfo& o) {
      chars = o.chars;
      length = o.length;
      capacity = o.capacity;
      flags = o.flags;
      owned = o.owned;
      o.chars = nullptr;
      o.owned = false;
    }
  };

  struct SUndoRecord {
    uint32_t flags = 0;  // UNDO_INSERT, UNDO_BEGINGROUP
    CTextPos start;      // start of the block
    CTextPos end;        // its end (exclusive)
    int32_t action = 0;  // for display only
    // The text: nothing when empty, inline when one character, else owned.
    char inlineChar = 0;
    int32_t textLength = 0;
    std::unique_ptr<char[]> text;
    // For a deletion of lines that hold a CR: the length of each line's
    // part of the text (parts joined by CR LF), since inserting the text
    // again would also break the lines at those CRs.
    int32_t partCount = 0;
    std::unique_ptr<int32_t[]> partLengths;
    void SetText(std::string_view t);
    std::string_view GetText() const;
  };
  static constexpr uint32_t UNDO_INSERT = 0x001;      // an insertion (clear: a deletion)
  static constexpr uint32_t UNDO_BEGINGROUP = 0x100;  // the first record of a group

  void AddUndoRecord(bool insert, CTextPos start, CTextPos end, std::string_view text, int action);
  // Allocates like std::allocator; an element made without arguments is
  // default-initialised, which leaves an SLineInfo unset.
  template <class T>
  struct CLineArrayAllocator {
    using value_type = T;
    CLineArrayAllocator() = default;
    template <class U>
    CLineArrayAllocator(const CLineArrayAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
    template <class U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
    template <class U>
    friend bool operator==(const CLineArrayAllocator&, const CLineArrayAllocator<U>&) noexcept {
      return true;
    }
  };
  using CLineArray = std::vector<SLineInfo, CLineArrayAllocator<SLineInfo>>;

  static SLineInfo MakeLine(const char* text, int length);
  static void SetLoadedLine(SLineInfo& li, char* text, size_t length);
  void ResyncModified();

  // State.
  bool m_bInit = false;
  bool m_bReadOnly = false;
  bool m_bModified = false;
  int m_nCRLFMode = CRLF_MODE_DOS;
  int m_nUndoBufSize = kUndoBufSize;
  CLineArray m_aLines;
  // The storage of loaded lines: the whole file read into one block, each
  // line pointing at its bytes there; a line that grows moves to an
  // allocation of its own (a loaded line is never written past its length).
  // Measured on 100 MB of C (2.6 million lines): one allocation per line
  // made the load 0.40 s, copying the lines into 4 MB blocks 0.20 s (cat
  // reads it in 0.02 s), most of it the kernel's page faults of the new
  // memory; the one block and the line array are asked for huge pages,
  // which cuts those faults by 512 (0.05 s). Shared among 8 threads the
  // load takes 0.016 to 0.023 s.
  class CLoadBlock {
   public:
    CLoadBlock() = default;
    CLoadBlock(const CLoadBlock&) = delete;
    CLoadBlock& operator=(const CLoadBlock&) = delete;
    ~CLoadBlock() { Free(); }
    // Makes room for at least size bytes, keeping those held; false when
    // the memory cannot be had.
    bool Reserve(size_t size);
    void Free();
    void Swap(CLoadBlock& other) {
      std::swap(m_data, other.m_data);
      std::swap(m_size, other.m_size);
    }
    char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

   private:
    char* m_data = nullptr;
    size_t m_size = 0;  // bytes mapped
  };
  CLoadBlock m_loadBlock;
  SLoadSplit m_loadSplit;
  size_t m_loadMemoryBound = 0;
  // False, with the message, when a text of `bytes` bytes in `lines` lines
  // would take more than the bound.
  bool FitsLoadBound(size_t bytes, size_t lines, const std::string& path);
  int m_nLoadThreads = 1;
  // The two ways a load reads the file into a block and cuts it into lines
  // (TextBufferLoad.cpp); on failure m_lastError says why.
  enum class ELoadRead { Done, Failed, ReadInOrder };
  bool ReadLinesInOrder(int fd, size_t sizeGuess, int& crlfMode, CLoadBlock& block, CLineArray& lines,
                        const std::string& path);
  ELoadRead ReadLinesInParallel(int fd, size_t size, int& crlfMode, CLoadBlock& block, CLineArray& lines,
                                const std::string& path, int& threads);
  // Undo.
  // A deque: once the history is full every new record drops the oldest
  // group from the front, which a vector would pay for with moving them all.
  std::deque<SUndoRecord> m_aUndoBuf;
  int m_nUndoPosition = 0;  // records before it can be undone, from it on redone
  int m_nSyncPosition = 0;  // the undo position at the last save; -1: unreachable
  int m_nDroppedUndoGroups = 0;
  int m_nOpenGroupStart = 0;  // index of the last group's first record
  bool m_bUndoGroup = false;       // a group is open
  bool m_bUndoBeginGroup = false;  // the next record starts a group
  // Views (not owned), in attachment order.
  std::vector<ILucidTextBufferView*> m_views;
  std::string m_lastError;
};
