// Freeing the nodes the pass replaced as it drops them. A declaration's
// parse-time nodes were a third of the unit's cells at the end of the pass
// (21 % of the classes kind's peak); each one freed during the pass is a
// cell the next objects, types and statements take again.
#include "Converter/semantics/DroppedTrees.h"

#include <vector>

#include "Converter/frontend/Ast.h"
#include "Converter/frontend/KindName.h"

namespace CpppDroppedTrees {

namespace {

bool isTypeNamePart(const CpppAst* node) {
  switch (node->kindName.code()) {
    case kKind_NamedType:
    case kKind_PrivateName:
    case kKind_PtrDeclarator:
      return true;
    default:
      return isReleasable(node);
  }
}

// The walk keeps its first levels on the stack: most dropped trees are a
// few nodes, and release runs for every declaration.
void releaseWhere(CpppAst* root, bool (*freed)(const CpppAst*)) {
  constexpr int kNear = 32;
  CpppAst* near[kNear];
  int nearCount = 0;
  std::vector<CpppAst*> far;
  near[nearCount++] = root;
  while (nearCount > 0 || !far.empty()) {
    CpppAst* node;
    if (!far.empty()) {
      node = far.back();
      far.pop_back();
    } else {
      node = near[--nearCount];
    }
    if (!node || node == EMPTY || !CpppRegistry::isLive(node) || node->shared || node->permanent || !freed(node))
      continue;
    for (int32_t i = 0; i < node->sonCount(); ++i) {
      if (nearCount < kNear && far.empty()) near[nearCount++] = node->son(i);
      else far.push_back(node->son(i));
    }
    // The sons are looked at on their own: the node lets go of them first.
    node->clearSons();
    delete node;
  }
}

}  // namespace

bool isReleasable(const CpppAst* node) {
  switch (node->kindName.code()) {
    case kKind_ObjDecl:
    case kKind_ArgDecl:
    case kKind_DeclSpecList:
    case kKind_DeclaratorList:
    case kKind_InitDeclarator:
    case kKind_ArgDeclList:
    case kKind_FctDeclHead:
    case kKind_FctDeclarator:
      return true;
    default:
      return false;
  }
}

void release(CpppAst* root) { releaseWhere(root, &isReleasable); }

bool releaseAlone(CpppAst* node) {
  if (!node || node == EMPTY || !CpppRegistry::isLive(node) || node->shared || node->permanent) return false;
  for (int32_t i = 0; i < node->sonCount(); ++i) {
    CpppAst* son = node->son(i);
    if (CpppRegistry::isLive(son) && !son->shared && !son->permanent) return false;
  }
  node->clearSons();
  delete node;
  return true;
}

void releaseTypeName(CpppAst* typeName) {
  if (typeName && typeName != EMPTY && typeName->kindName.code() == kKind_NamedType)
    releaseWhere(typeName, &isTypeNamePart);
}

}  // namespace CpppDroppedTrees
