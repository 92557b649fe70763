// The slot-array multimap under the derived-type index and the overload
// index, held against std::multimap as the model: growth, removal, keys
// whose hashes collide, and the visitor's early stop.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "Converter/semantics/FlatMultiMap.h"

namespace {

struct Item {
  int id;
};

// Four hash classes only, so the entries of different keys share probe runs
// and removed slots lie between live ones.
struct CollidingHash {
  std::size_t operator()(int key) const { return static_cast<std::size_t>(key % 4); }
};

using Map = CpppFlatMultiMap<int, Item, CollidingHash>;
using Model = std::multimap<int, Item*>;

std::multiset<int> idsIn(const Map& map, int key) {
  std::multiset<int> ids;
  map.find(key, [&](Item* item) {
    ids.insert(item->id);
    return false;
  });
  return ids;
}

std::multiset<int> idsIn(const Model& model, int key) {
  std::multiset<int> ids;
  auto [first, last] = model.equal_range(key);
  for (auto it = first; it != last; ++it) ids.insert(it->second->id);
  return ids;
}

void expectSame(const Map& map, const Model& model) {
  EXPECT_EQ(map.size(), model.size());
  for (int key = 0; key <= 12; ++key) EXPECT_EQ(idsIn(map, key), idsIn(model, key)) << "key " << key;
}

TEST(FlatMultiMap, MatchesAMultimapThroughGrowthAndRemoval) {
  std::vector<Item> items(900);
  for (int i = 0; i < 900; ++i) items[i].id = i;
  Map map;
  Model model;
  auto insert = [&](int i) {
    map.insert(i % 11, &items[i]);
    model.emplace(i % 11, &items[i]);
  };
  for (int i = 0; i < 400; ++i) insert(i);
  expectSame(map, model);

  // Every third entry goes; the ones left must still be found past the
  // removed slots.
  for (int i = 0; i < 400; i += 3) {
    EXPECT_TRUE(map.erase(i % 11, &items[i]));
    for (auto it = model.begin(); it != model.end(); ++it)
      if (it->second == &items[i]) {
        model.erase(it);
        break;
      }
  }
  EXPECT_FALSE(map.erase(0, &items[0])) << "already taken out";
  EXPECT_FALSE(map.erase(5, &items[1])) << "entry 1 is under key 1";
  EXPECT_FALSE(map.erase(12, &items[1])) << "no entry under key 12";
  expectSame(map, model);

  // Inserting again rebuilds the array without the removed slots.
  for (int i = 400; i < 900; ++i) insert(i);
  expectSame(map, model);
}

TEST(FlatMultiMap, FindAnswersWhereTheVisitorStopped) {
  Item a{1}, b{2}, c{3};
  Map map;
  EXPECT_EQ(map.find(1, [](Item*) { return true; }), nullptr) << "an empty map";
  map.insert(1, &a);
  map.insert(5, &b);  // same hash class as 1
  map.insert(1, &c);
  EXPECT_EQ(map.find(1, [](Item* item) { return item->id == 3; }), &c);
  EXPECT_EQ(map.find(1, [](Item* item) { return item->id == 2; }), nullptr) << "b lies under another key";
  EXPECT_EQ(map.find(5, [](Item*) { return true; }), &b);
}

// Both ways of emptying: giving the array back, and keeping it for the next
// unit's entries. A map emptied with removed slots in it and filled again
// must hold exactly the new entries.
TEST(FlatMultiMap, ClearEmptiesTheMapForReuse) {
  const struct {
    const char* name;
    void (*empty)(Map&);
  } ways[] = {
      {"clear", [](Map& map) { map.clear(); }},
      {"clearKeepingArray", [](Map& map) { map.clearKeepingArray(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    std::vector<Item> items(600);
    for (int i = 0; i < 600; ++i) items[i].id = i;
    Map map;
    way.empty(map);  // an empty map that never had an array
    EXPECT_EQ(map.size(), 0u);
    for (int i = 0; i < 300; ++i) map.insert(i % 11, &items[i]);
    for (int i = 0; i < 300; i += 4) map.erase(i % 11, &items[i]);
    way.empty(map);
    EXPECT_EQ(map.size(), 0u);
    for (int key = 0; key <= 12; ++key) EXPECT_TRUE(idsIn(map, key).empty()) << "key " << key;
    EXPECT_FALSE(map.erase(1, &items[1])) << "gone with the clearing";

    Model model;
    for (int i = 300; i < 600; ++i) {
      map.insert(i % 7, &items[i]);
      model.emplace(i % 7, &items[i]);
    }
    expectSame(map, model);
  }
}

}  // namespace
