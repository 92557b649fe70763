// The shared class-name path: names in order, copies that keep their names
// while the original moves on, and a deep path released without a deep
// chain of destructor calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/mangling/Mangling.h"

using mangling::ClassPath;

namespace {

using Names = std::vector<std::string>;

}  // namespace

TEST(ClassPath, NamesGoOutermostFirstAndCopiesKeepTheirs) {
  ClassPath path;
  EXPECT_TRUE(path.empty());
  path.pop();  // nothing to drop
  path.push("Outer");
  path.push("Inner");
  ClassPath saved = path;  // a class named at this depth keeps its path
  path.push("Leaf");
  EXPECT_EQ(path.size(), 3u);
  EXPECT_EQ(path.names(), (Names{"Outer", "Inner", "Leaf"}));
  EXPECT_EQ(mangling::qualifiedName(path), "Q35Outer5Inner4Leaf");
  path.truncate(1);
  path.push("Other");
  EXPECT_EQ(path.names(), (Names{"Outer", "Other"}));
  EXPECT_EQ(saved.names(), (Names{"Outer", "Inner"}));
  EXPECT_EQ(mangling::qualifiedName(saved), "Q25Outer5Inner");
  // Assigned over, also from itself, and moved.
  path = saved;
  ClassPath& same = path;
  path = same;
  EXPECT_TRUE(path == saved);
  ClassPath moved = std::move(path);
  EXPECT_EQ(moved.names(), (Names{"Outer", "Inner"}));
  moved = ClassPath();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(saved.size(), 2u);
}

TEST(ClassPath, ADeepPathIsReleasedInALoop) {
  // A chain of destructors would take a frame per name: a million names
  // overflow the stack that way (the test is built with sanitizers, whose
  // frames are larger still).
  ClassPath path;
  for (int i = 0; i < 1000000; ++i) path.push("C");
  ClassPath half = path;
  half.truncate(500000);
  EXPECT_EQ(half.size(), 500000u);
  EXPECT_EQ(path.size(), 1000000u);
  path = ClassPath();  // the inner half goes; the outer stays with `half`
  EXPECT_EQ(half.names().front(), "C");
  half = ClassPath();
  EXPECT_TRUE(half.empty());
}
