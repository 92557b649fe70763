/*
 * Checks the menu, toolbar, accelerator and string resources built into the program, and the
 * reader that parses their text. Load parses the embedded text anew for each test that needs the
 * tables, and PopupTexts lists one level of a menu for comparison. The template test then follows
 * a resource string into the title of a new document. The last tests feed the text functions small
 * inputs of their own, malformed ones included.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ide/res/ResourceAccess.h"
#include "ide/shell/core/Document.h"
#include "ide/shell/core/ResourceTables.h"

namespace ide {
namespace {

ResourceTables Load() {
  platform::ByteResource text = IdeMenuText();
  ResourceTables tables;
  std::string error;
  // The check is EXPECT because gtest's ASSERT macros return without a value and cannot be used in
  // a function that returns one. After a failure the caller still gets whatever was read.
  EXPECT_TRUE(ReadResourceTables(
      std::string(reinterpret_cast<const char*>(text.data), text.size), tables, error))
      << error;
  return tables;
}

// Nodes refer to their children by index into the menu's one node list. Only direct children are
// listed, in menu order.
std::vector<std::string> PopupTexts(const MenuResource& menu, int node) {
  std::vector<std::string> out;
  for (int child : menu.nodes[node].children) out.push_back(menu.nodes[child].text);
  return out;
}

TEST(IdeResources, TheMenusBarsAndAcceleratorsAreThere) {
  ResourceTables t = Load();
  for (uint32_t id : {4002u, 4010u, 4136u, 4013u, 4008u, 4138u}) EXPECT_TRUE(t.menus.count(id)) << id;
  EXPECT_EQ(PopupTexts(t.menus[4002], 0),
            (std::vector<std::string>{"&File", "&View", "&Project", "&Debug", "&Tools", "&Window",
                                      "&Help"}));
  // Node 0 is the menu itself. The entries of this popup menu hang under its first child, one
  // level deeper than the titles of menu bar 4002.
  EXPECT_EQ(PopupTexts(t.menus[4136], t.menus[4136].nodes[0].children[0]),
            (std::vector<std::string>{"&Build", "&Clean", "&Add Files to Project...",
                                      "&Save &Project", "Project &Settings..."}));
  // The comparison is of whole lists, so moving a button fails it as much as removing one.
  EXPECT_EQ(t.toolbars[4155].buttons,
            (std::vector<uint32_t>{33069, 32775, 33077, 32780, 34108, 32772, 32773, 32774, 32776,
                                   34070, 32973, 33085, 33075, 33073, 33084, 33086}));
  EXPECT_EQ(t.toolbars[4002].name, "Standard");
  EXPECT_EQ(t.toolbars[4011].name, "Build");
  EXPECT_EQ(t.toolbars[4014].name, "Edit");
  ASSERT_TRUE(t.accelerators.count(4001));
  ASSERT_TRUE(t.accelerators.count(4002));
  auto& frameKeys = t.accelerators[4001];
  EXPECT_TRUE(std::any_of(frameKeys.begin(), frameKeys.end(),
                          [](const Accelerator& a) { return a.key == "Ctrl+O" && a.id == 57601; }));
}

TEST(IdeResources, StringsOfThePanes) {
  EXPECT_EQ(platform::LoadString(IdeStringTable(), 57344), "Wrenfield");
  // The trailing spaces belong to the string and must survive loading.
  EXPECT_EQ(platform::LoadString(IdeStringTable(), 151), "Ready     ");
  EXPECT_EQ(platform::LoadString(IdeStringTable(), 150).size(), 13u);
}

// The source document template's string, field by field, and the title a
// new document of it gets; a template without a string has empty fields.
TEST(IdeResources, TheSourceTemplatesStringNamesItsDocuments) {
  using T = ide::CDocTemplate;
  struct Probe : ide::CDocument {};
  T source(4010, [] { return std::make_unique<Probe>(); });
  const std::pair<T::DocStringIndex, const char*> fields[] = {
      {T::windowTitle, ""},          {T::docName, "Untitled"},           {T::fileNewName, "C++ File"},
      {T::filterName, "C++ Files (*.cpp)"}, {T::filterExt, ""},         {T::regFileTypeId, "Editor.Document"},
      {T::regFileTypeName, "Editor Document"},
  };
  for (const auto& [index, text] : fields) EXPECT_EQ(source.GetDocString(index), text) << index;
  // An empty path asks for a new document. The factory hands it over as a unique_ptr, so the
  // pointer returned here is only borrowed.
  ide::CDocument* fresh = source.OpenDocumentFile({});
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetTitle(), source.GetDocString(T::docName));
  T none(4002, [] { return std::make_unique<Probe>(); });
  for (const auto& field : fields) EXPECT_EQ(none.GetDocString(field.first), "");
  // The title falls back to "Untitled" although this template's docName is empty.
  EXPECT_EQ(none.OpenDocumentFile({})->GetTitle(), "Untitled");
}

TEST(ResourceText, PlainMenuTextDropsMarksAndKeys) {
  EXPECT_EQ(PlainMenuText("&Open...\tCtrl+O"), "Open...");
  EXPECT_EQ(PlainMenuText("Save A&ll"), "Save All");
  // A doubled ampersand stands for one real ampersand; a single one only marks the access key and
  // is dropped. A tab and the key text after it go too.
  EXPECT_EQ(PlainMenuText("R&&D"), "R&D");
}

TEST(ResourceText, MalformedTextsAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"menu 1\n  item x \"A\"\nend\n", "2: expected popup, item, separator or end"},
      {"menu 1\n popup \"A\"\nend\n", "3: missing end"},
      {"toolbar 5 Std\n button 0\nend\n", "2: expected button ID, separator or end"},
      {"nonsense\n", "1: expected menu, accelerators or toolbar"},
      {"accelerators 4\n Ctrl+O\nend\n", "2: expected KEY ID or end"},
  };
  for (const Case& c : cases) {
    // Fresh tables for every case keep a half-read text from affecting the next one.
    ResourceTables t;
    std::string error;
    EXPECT_FALSE(ReadResourceTables(c.text, t, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace ide
