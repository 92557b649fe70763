// CpppLookaheadDriver: decides where a declaration may begin and starts the
// recogniser there. It watches every token the buffer delivers, keeps a
// small stack of the constructs it is in (file scope, linkage block, block,
// class body, enum body, template lists), and at the start of each
// statement or member, after case and access labels, in "for" headers,
// after "(" and after template brackets runs the matching lookahead,
// committing it into the buffer before the parser reads those tokens.
#pragma once

#include <cstdint>
#include <vector>

class CpppTokenBuffer;
class CpppLookahead;

class CpppLookaheadDriver {
 public:
  enum Construct : int32_t {
    FileScope = 0, LinkageBlock = 1, Block = 2, ClassBody = 3, TemplateParams = 4, EnumBody = 5, TemplateArgs = 6
  };

  explicit CpppLookaheadDriver(CpppTokenBuffer& buffer) : buffer_(buffer) {}

  void reset();  // back to file scope, nothing saved (start of every parse)

  void observe(int32_t offset, int32_t code);
  void startDeclaration(int32_t offset);
  int32_t peek(int32_t offset);

  int32_t construct() const { return construct_; }
  int32_t depth() const { return static_cast<int32_t>(saved_.size()); }

 private:
  void startHandler(int32_t offset);
  void startTemplateParams(int32_t offset);
  void startParenthesis(int32_t offset, int32_t previous);
  void startTemplateArgs(int32_t offset);
  void checkNewParens(int32_t offset);
  int32_t findCaseColon(int32_t offset);
  void pushConstruct(int32_t next);
  void markBrokenDeclarator(CpppLookahead& lookahead, int32_t offset);
  void markDefinitionAt(int32_t offset);

  CpppTokenBuffer& buffer_;
  int32_t construct_ = FileScope;
  std::vector<int32_t> saved_;
  int32_t nextConstruct_ = Block;
  int32_t parenDepth_ = 0;
  bool conditionOpen_ = false;  // the outermost open "(" follows if, while, for or switch
  int32_t lastCode_ = 0;        // the code observed before the current one
};
