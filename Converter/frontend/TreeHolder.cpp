// Tree holder and dumps; see TreeHolder.h.
#include "Converter/frontend/TreeHolder.h"

#include <iomanip>
#include <ostream>

#include "Converter/frontend/Ast.h"
#include "Converter/frontend/Library.h"

namespace {

uintptr_t identity(const CpppAst* node) {
  if (cpppState().stableDumpIds) return node ? node->serial : 0;
  return reinterpret_cast<uintptr_t>(node);
}

void writeNodeText(std::ostream& out, CpppAst* node) {
  if (!node)
    out << "EMPTY";
  else if (node->error)
    out << "ERROR";
  else
    node->printKind(out);
}

void writeHex(std::ostream& out, uintptr_t value, int width) {
  out << std::hex << std::nouppercase << std::setw(width) << std::setfill(' ') << value << std::dec;
}

void writeReference(std::ostream& out, CpppAst* node) {
  out << "        <a href=#";
  writeHex(out, identity(node), 0);
  out << " >";
  writeNodeText(out, node);
  out << "</a>\n";
}

}  // namespace

void dumpTreeText(std::ostream& out, CpppAst* node, int depth, int pass) {
  bool listSons = true;
  if (node && node->dumpMark == pass) {
    out << "* ";
    listSons = false;
  } else {
    out << "  ";
    if (node) node->dumpMark = pass;
  }
  writeHex(out, identity(node), 8);
  out << ' ';
  for (int i = 0; i < depth; ++i) out << "  ";
  writeNodeText(out, node);
  if (node && node->asObjectInfo()) {
    out << "\t### " << node->sonCount() << ' ';
    node->beginPosition().print(out);
  }
  out << '\n';
  if (!node || !listSons) return;
  for (int32_t i = 0; i < node->sonCount(); ++i) dumpTreeText(out, node->son(i), depth + 1, pass);
}

void dumpTreeHtml(std::ostream& out, CpppAst* node) {
  if (node && node->htmlDumped) return;
  out << "<h3><a name=";
  writeHex(out, identity(node), 0);
  out << " >";
  if (!node || node->error) {
    writeNodeText(out, node);
  } else {
    node->printKind(out);
    out << " <B>" << identity(node) << "</B>";
  }
  out << '\n';
  out << "\t### " << (node ? node->sonCount() : 0) << "</a></h3>\n";
  if (!node) {
    out << "<hr>\n";
    return;
  }
  for (int32_t i = 0; i < node->sonCount(); ++i) writeReference(out, node->son(i));
  out << "<hr>\n";
  node->htmlDumped = true;
  for (int32_t i = 0; i < node->sonCount(); ++i) dumpTreeHtml(out, node->son(i));
}

void clearTreeDumpMarks(CpppAst* node) {
  if (!node || (node->dumpMark == 0 && !node->htmlDumped)) return;
  node->dumpMark = 0;
  node->htmlDumped = false;
  for (int32_t i = 0; i < node->sonCount(); ++i) clearTreeDumpMarks(node->son(i));
}

void CpppParser::dumpText(std::ostream& out) {
  int32_t& counter = cpppState().dumpPass;
  counter = ((counter + 1) % 64) + 1;
  dumpTreeText(out, root, 0, counter);
}

void CpppParser::dumpHtml(std::ostream& out) {
  out << "<html><body><pre>\n";
  dumpTreeHtml(out, root);
  for (int i = 0; i < 100; ++i) out << '\n';
  out << "</pre></body></html>\n";
}

void CpppParser::clearDumpMarks() { clearTreeDumpMarks(root); }

void CpppParser::releaseTree() {
  if (root) CpppAst::deleteNode(root);
  root = nullptr;
}

bool CpppParser::hasErrors(const CpppParser* holder) {
  if (!holder || !holder->root) return true;
  return holder->root->error || holder->root->semError;
}
