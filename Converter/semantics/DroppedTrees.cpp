// Freeing the nodes the pass replaced as it drops them. A declaration's
// parse-time nodes were a third of the unit's cells at the end of the pass
// (21 % of the classes kind's peak); each one freed during the pass is a
// cell the next objects, types and statements take again.
#include "Converter/semantics/DroppedTrees.h"

#include <vector>

#include "Converter/frontend/Ast.h"
#include "Converter/frontend/KindName.h"
#include "Converter/semantics/Translation.h"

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

bool isHeldElsewhere(CpppAst* node) {
  return !CpppRegistry::isLive(node) || node->shared || node->permanent;
}

// A declared name the object has replaced, held through a back-link: a name
// whose only sons are the permanent or shared nodes it was bound to (its
// object and type); a constructor's, destructor's or qualified name over
// such names; or an empty list (the initializer of a parameter that has no
// default). At most kBareMost nodes.
constexpr int kBareMost = 8;

bool isBareName(CpppAst* node) {
  if (!node || node == EMPTY || !node->backLink || isHeldElsewhere(node)) return false;
  CpppAst* work[kBareMost];
  int count = 0;
  work[count++] = node;
  for (int at = 0; at < count; ++at) {
    CpppAst* part = work[at];
    const auto code = part->kindName.code();
    if (code == kKind_ExprList) {
      if (part != node || part->sonCount() != 0) return false;
      continue;
    }
    const bool inner = code == kKind_SimpleName;
    if (!inner && (part != node || (code != kKind_ConstructorName && code != kKind_DestructorName &&
                                    code != kKind_QualName)))
      return false;
    for (int32_t i = 0; i < part->sonCount(); ++i) {
      CpppAst* son = part->son(i);
      if (isHeldElsewhere(son)) continue;
      if (inner || !son->backLink || son->kindName.code() != kKind_SimpleName || count == kBareMost) return false;
      work[count++] = son;
    }
  }
  return true;
}

// Frees a bare name whose holder let go of it (its back-link is clear), and
// the names below it that no other holder took.
void releaseBareName(CpppAst* node) {
  CpppAst* parts[kBareMost];
  int count = 0;
  for (int32_t i = 0; i < node->sonCount() && count < kBareMost; ++i)
    if (!isHeldElsewhere(node->son(i))) parts[count++] = node->son(i);
  node->clearSons();
  delete node;
  for (int i = 0; i < count; ++i)
    if (!parts[i]->backLink && CpppRegistry::isLive(parts[i])) releaseAlone(parts[i]);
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
    // A name this node holds that holds nothing of its own goes with the
    // node: when letting go of the sons clears its back-link, no later
    // holder took it.
    CpppAst* names[kNear];
    int nameCount = 0;
    for (int32_t i = 0; i < node->sonCount(); ++i) {
      CpppAst* son = node->son(i);
      if (nameCount < kNear && isBareName(son)) {
        names[nameCount++] = son;
        continue;
      }
      if (nearCount < kNear && far.empty()) near[nearCount++] = son;
      else far.push_back(son);
    }
    // The sons are looked at on their own: the node lets go of them first.
    node->clearSons();
    delete node;
    for (int i = 0; i < nameCount; ++i)
      if (!names[i]->backLink && CpppRegistry::isLive(names[i])) releaseBareName(names[i]);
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

bool releaseDeclarator(CpppAst* declarator) {
  if (isReleasable(declarator)) {
    release(declarator);
    return true;
  }
  // Pointer and reference levels hold the level's qualifiers (son 1) and
  // the declarator within (son 0), down to the declared name.
  CpppAst* node = declarator;
  while (node && node != EMPTY && CpppRegistry::isLive(node) && !node->shared && !node->permanent &&
         (node->kindName.code() == kKind_PtrDeclarator || node->kindName.code() == kKind_AddrDeclarator) &&
         node->sonCount() == 2) {
    CpppAst* inner = node->son(0);
    CpppAst* qualifiers = node->son(1);
    node->clearSons();
    delete node;
    if (CpppRegistry::isLive(qualifiers) && isReleasable(qualifiers)) release(qualifiers);
    node = inner;
  }
  if (node == declarator && node->kindName.code() != kKind_SimpleName) return false;
  if (node && node != EMPTY && node->kindName.code() == kKind_SimpleName && releaseAlone(node)) return true;
  // What is left of it goes with the translation.
  if (node != declarator) CpppTranslation::noteNode(node);
  return node != declarator;
}

void releaseTypeName(CpppAst* typeName) {
  if (typeName && typeName != EMPTY && typeName->kindName.code() == kKind_NamedType)
    releaseWhere(typeName, &isTypeNamePart);
}

bool releaseMemberAccess(CpppAst* node, std::initializer_list<const CpppAst*> keep) {
  if (!node || node == EMPTY || isHeldElsewhere(node)) return false;
  const auto code = node->kindName.code();
  if (code != kKind_MemRefExpr && code != kKind_MemPtrExpr) return false;
  // The nodes to free, parents before their sons; a member name is at most
  // a constructor or destructor name over a plain one.
  constexpr int kMost = 8;
  CpppAst* owned[kMost];
  int count = 0;
  owned[count++] = node;
  for (int at = 0; at < count; ++at) {
    CpppAst* parent = owned[at];
    for (int32_t i = 0; i < parent->sonCount(); ++i) {
      CpppAst* son = parent->son(i);
      if (!son || son == EMPTY || isHeldElsewhere(son)) continue;
      const auto kind = son->kindName.code();
      bool name = kind == kKind_SimpleName || kind == kKind_ConstructorName || kind == kKind_DestructorName;
      if (!name || count == kMost) return false;
      for (const CpppAst* kept : keep)
        if (son == kept) return false;
      owned[count++] = son;
    }
  }
  for (int i = 0; i < count; ++i) {
    owned[i]->clearSons();
    delete owned[i];
  }
  return true;
}

void releaseShell(CpppAst* node) {
  if (!node || node == EMPTY || isHeldElsewhere(node)) return;
  node->clearSons();
  delete node;
}

}  // namespace CpppDroppedTrees
