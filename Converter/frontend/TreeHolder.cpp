// Tree holder and dumps; see TreeHolder.h.
#include "Converter/frontend/TreeHolder.h"

#include <iomanip>
#include <ostream>
#include <vector>

#include "Converter/frontend/Ast.h"
#include "Converter/frontend/Library.h"

namespace {

uintptr_t identity(const CpppAst* node) {
  // In stable mode a null node answers 0 without its serial being read.
  if (cpppState().stableDumpIds) return node ? node->serial : 0;
  return reinterpret_cast<uintptr_t>(node);
}

void writeNodeText(std::ostream& out, CpppAst* node) {
  // The error test comes before printKind, so an erroneous node shows only as ERROR and its kind
  // is not printed.
  if (!node)
    out << "EMPTY";
  else if (node->error)
    out << "ERROR";
  else
    node->printKind(out);
}

void writeHex(std::ostream& out, uintptr_t value, int width) {
  // The stream keeps its number base, so it is set back to decimal for the son counts printed
  // afterwards; width 0 means no padding.
  out << std::hex << std::nouppercase << std::setw(width) << std::setfill(' ') << value << std::dec;
}

void writeReference(std::ostream& out, CpppAst* node) {
  out << "        <a href=#";
  // Must be the same unpadded hex that dumpTreeHtml writes as the anchor's name, or the link finds
  // no target.
  writeHex(out, identity(node), 0);
  out << " >";
  writeNodeText(out, node);
  out << "</a>\n";
}

}  // namespace

// Every walk below keeps its own stack of nodes still to visit (sons pushed
// in reverse, so they come off in order): the order is that of a recursive
// pre-order walk, and the depth of the tree costs heap, not call stack.

void dumpTreeText(std::ostream& out, CpppAst* root, int rootDepth, int pass,
                  void (*annotate)(std::ostream& out, CpppAst* node), bool (*hidden)(CpppAst* node)) {
  struct Visit {
    CpppAst* node;
    int depth;
  };
  std::vector<Visit> work{{root, rootDepth}};
  while (!work.empty()) {
    auto [node, depth] = work.back();
    work.pop_back();
    bool listSons = true;
    // A node is marked when it is taken off the stack, so a second meeting in the same pass writes
    // its line but not its sons. This also ends the walk on a cycle.
    if (node && node->dumpMark() == pass) {
      out << "* ";
      listSons = false;
    } else {
      out << "  ";
      if (node) node->setDumpMark(pass);
    }
    writeHex(out, identity(node), 8);
    out << ' ';
    for (int i = 0; i < depth; ++i) out << "  ";
    writeNodeText(out, node);
    if (node && node->asObjectInfo()) {
      out << "\t### " << node->sonCount() << ' ';
      node->beginPosition().print(out);
    }
    if (annotate && node) annotate(out, node);
    out << '\n';
    if (!node || !listSons) continue;
    // The filter is asked before a son is pushed, so the root itself is never asked.
    for (int32_t i = node->sonCount(); i-- > 0;)
      if (!hidden || !hidden(node->son(i))) work.push_back({node->son(i), depth + 1});
  }
}

void dumpTreeHtml(std::ostream& out, CpppAst* root) {
  std::vector<CpppAst*> work{root};
  while (!work.empty()) {
    CpppAst* node = work.back();
    work.pop_back();
    // Tested here and not when pushing, since a shared node can be on the stack several times
    // before its section is written. Null nodes carry no flag, so each one met gets its own
    // section.
    if (node && node->htmlDumped) continue;
    out << "<h3><a name=";
    writeHex(out, identity(node), 0);
    out << " >";
    if (!node || node->error) {
      writeNodeText(out, node);
    } else {
      node->printKind(out);
      // Printed in decimal, unlike the anchor: identity 255 is ff in the name and 255 here.
      out << " <B>" << identity(node) << "</B>";
    }
    out << '\n';
    out << "\t### " << (node ? node->sonCount() : 0) << "</a></h3>\n";
    if (!node) {
      out << "<hr>\n";
      continue;
    }
    for (int32_t i = 0; i < node->sonCount(); ++i) writeReference(out, node->son(i));
    out << "<hr>\n";
    node->htmlDumped = true;
    for (int32_t i = node->sonCount(); i-- > 0;) work.push_back(node->son(i));
  }
}

void clearTreeDumpMarks(CpppAst* root) {
  std::vector<CpppAst*> work{root};
  while (!work.empty()) {
    CpppAst* node = work.back();
    work.pop_back();
    // The descent stops at a node without marks, so marks below such a node stay. Since a node is
    // cleared before its sons are pushed, a shared node or a cycle is entered once.
    if (!node || (node->dumpMark() == 0 && !node->htmlDumped)) continue;
    node->setDumpMark(0);
    node->htmlDumped = false;
    for (int32_t i = node->sonCount(); i-- > 0;) work.push_back(node->son(i));
  }
}

void CpppParser::dumpText(std::ostream& out) {
  int32_t& counter = cpppState().dumpPass;
  // From a counter of 0 or more this gives 1 to 64, never 0, which is the cleared mark: 62 gives
  // 64, and 64 gives 2.
  counter = ((counter + 1) % 64) + 1;
  dumpTreeText(out, root, 0, counter);
}

// The flags stay set afterwards, so a second call without clearDumpMarks writes no section for a
// root already dumped.
void CpppParser::dumpHtml(std::ostream& out) {
  out << "<html><body><pre>\n";
  dumpTreeHtml(out, root);
  for (int i = 0; i < 100; ++i) out << '\n';
  out << "</pre></body></html>\n";
}

void CpppParser::clearDumpMarks() { clearTreeDumpMarks(root); }

void CpppParser::releaseTree() {
  if (root) CpppAst::deleteNode(root);
  // With the root null a second release does nothing, and hasErrors answers true from here on.
  root = nullptr;
}

bool CpppParser::hasErrors(const CpppParser* holder) {
  if (!holder || !holder->root) return true;
  return holder->root->error || holder->root->semError;
}
