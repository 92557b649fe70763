// The generated helper functions of a class (_opconstr_, _ClassArrayInit_,
// _ClassArrayDest_, _ClassArrayCopy_) written from requests on constructor
// and destructor types built in the test: their single-line layout without
// "-STRIP", the broken and tab-indented layout with it, the extra
// parameters and their numbering, the prototype request, and the
// synchronisation to a fresh generated-code line in front of each.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Converter/output/tests/ClassTreeBuilder.h"

namespace {

using namespace CpppTypes;

class ClassHelpers : public ClassTreeTest {
 protected:
  void SetUp() override {
    ClassTreeTest::SetUp();
    cell = &defineClass("Cell", ClassKey::classKey, 1, 3);
  }
  // A request for the C name K of a constructor of Cell with the
  // parameter types (after the object pointer).
  CpppHelperRequest request(const char* name, std::initializer_list<CpppTypeInfo*> parameters,
                            bool prototypeOnly = false) {
    CpppHelperRequest r;
    r.functionName = name;
    r.classText = "struct _4Cell";
    r.functionType = constructor(*cell, parameters)->type;
    r.prototypeOnly = prototypeOnly;
    return r;
  }
  BuiltClass* cell = nullptr;
};

struct HelperCase {
  const char* name;
  int helper;  // 0 opconstr, 1 init, 2 dest, 3 copy
  bool strip;
  const char* text;
};

class HelperLayouts : public ClassHelpers, public ::testing::WithParamInterface<HelperCase> {};

void writeHelper(CpppOutput& out, int helper, const CpppHelperRequest& r) {
  switch (helper) {
    case 0:
      out.writeOpConstr(r);
      break;
    case 1:
      out.writeClassArrayInit(r);
      break;
    case 2:
      out.writeClassArrayDest(r);
      break;
    default:
      out.writeClassArrayCopy(r);
      break;
  }
}

TEST_P(HelperLayouts, TwoIntParameters) {
  const HelperCase& c = GetParam();
  cpppOutputState().options.strip = c.strip;
  CpppHelperRequest r = c.helper == 3 ? request("K", {reference(qualified(cell->type, true)), intType, intType})
                                      : request("K", {intType, intType});
  CpppOutput out;
  writeHelper(out, c.helper, r);
  EXPECT_EQ(out.text(), c.text);
  EXPECT_EQ(cpppOutputState().argumentNameCounter, 0);
}

const HelperCase kHelperLayouts[] = {
    {"OpConstrOnOneLine", 0, false,
     "static struct _4Cell _opconstr_K(int _arg_0, int _arg_1){struct _4Cell _3temp ; "
     "K(&_3temp,_arg_0,_arg_1);\treturn _3temp;}\n"},
    {"OpConstrStripped", 0, true,
     "static struct _4Cell _opconstr_K(int _arg_0, int _arg_1)\n{\n\tstruct _4Cell _3temp ; \n"
     "\tK(&_3temp,_arg_0,_arg_1);\n\treturn _3temp;\n}\n"},
    {"ArrayInitOnOneLine", 1, false,
     "static void _ClassArrayInit_K(struct _4Cell* _array, int _arg_0, int _arg_1, int _nItems){int _i;"
     "for (_i=0 ; _i<_nItems; _i++ )K(_array + _i,_arg_0,_arg_1);}\n"},
    {"ArrayInitStripped", 1, true,
     "static void _ClassArrayInit_K(struct _4Cell* _array, int _arg_0, int _arg_1, int _nItems)\n{\n\tint _i;\n"
     "\tfor (_i=0 ; _i<_nItems; _i++ )\n\t\tK(_array + _i,_arg_0,_arg_1);\n}\n\n"},
    {"ArrayDestOnOneLine", 2, false,
     "static void _ClassArrayDest_K(struct _4Cell* _array, int _nItems){int _i;"
     "for (_i=_nItems-1 ; _i>=0; _i-- )K(_array + _i);}\n"},
    {"ArrayDestStripped", 2, true,
     "static void _ClassArrayDest_K(struct _4Cell* _array, int _nItems)\n{\n\tint _i;\n"
     "\tfor (_i=_nItems-1 ; _i>=0; _i-- )\n\t\tK(_array + _i);\n}\n\n"},
    // The copy helper skips the source object too: the further parameters
    // are numbered from _arg_0.
    {"ArrayCopyOnOneLine", 3, false,
     "static void _ClassArrayCopy_K(struct _4Cell* _array_dest, struct _4Cell* _array_source, int _arg_0, "
     "int _arg_1, int _nItems){int _i;for (_i=0 ; _i<_nItems; _i++ )"
     "K(_array_dest + _i, _array_source + _i,_arg_0,_arg_1);}\n"},
    {"ArrayCopyStripped", 3, true,
     "static void _ClassArrayCopy_K(struct _4Cell* _array_dest, struct _4Cell* _array_source, int _arg_0, "
     "int _arg_1, int _nItems)\n{\n\tint _i;\n\tfor (_i=0 ; _i<_nItems; _i++ )\n"
     "\t\tK(_array_dest + _i, _array_source + _i,_arg_0,_arg_1);\n}\n\n"},
};

INSTANTIATE_TEST_SUITE_P(Helpers, HelperLayouts, ::testing::ValuesIn(kHelperLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClassHelpers, NoExtraParameters) {
  CpppOutput out;
  out.writeOpConstr(request("K", {}));
  out.writeClassArrayInit(request("K", {}));
  out.writeClassArrayCopy(request("K", {reference(qualified(cell->type, true))}));
  EXPECT_EQ(out.text(),
            "static struct _4Cell _opconstr_K(){struct _4Cell _3temp ; K(&_3temp);\treturn _3temp;}\n"
            "static void _ClassArrayInit_K(struct _4Cell* _array, int _nItems){int _i;"
            "for (_i=0 ; _i<_nItems; _i++ )K(_array + _i);}\n"
            "static void _ClassArrayCopy_K(struct _4Cell* _array_dest, struct _4Cell* _array_source, int _nItems)"
            "{int _i;for (_i=0 ; _i<_nItems; _i++ )K(_array_dest + _i, _array_source + _i);}\n");
}

TEST_F(ClassHelpers, AReferenceParameterIsAPointer) {
  CpppOutput out;
  out.writeOpConstr(request("K", {reference(longType), pointer(charType)}));
  EXPECT_EQ(out.text(),
            "static struct _4Cell _opconstr_K(long *_arg_0, char *_arg_1){struct _4Cell _3temp ; "
            "K(&_3temp,_arg_0,_arg_1);\treturn _3temp;}\n");
}

TEST_F(ClassHelpers, EachHelperNumbersFromArgZero) {
  CpppOutput out;
  CpppHelperRequest r = request("K", {intType, charType});
  out.writeOpConstr(r);
  out.writeClassArrayInit(r);
  const std::string text = out.text();
  EXPECT_EQ(countOf(text, "_arg_0"), 4) << text;
  EXPECT_EQ(countOf(text, "_arg_1"), 4) << text;
  EXPECT_EQ(countOf(text, "_arg_2"), 0) << text;
}

TEST_F(ClassHelpers, APrototypeRequestWritesTheHeadOnly) {
  cpppOutputState().options.strip = true;
  CpppOutput out;
  CpppHelperRequest r = request("K", {intType}, true);
  out.writeOpConstr(r);
  out.writeClassArrayInit(r);
  out.writeClassArrayDest(r);
  EXPECT_EQ(out.text(),
            "static struct _4Cell _opconstr_K(int _arg_0);\n"
            "static void _ClassArrayInit_K(struct _4Cell* _array, int _arg_0, int _nItems);\n"
            "static void _ClassArrayDest_K(struct _4Cell* _array, int _nItems);\n");
  EXPECT_EQ(cpppOutputState().argumentNameCounter, 0);
}

// In a C file the helper is generated code: it opens a nolines region
// (once for two in a row) and stands on a generated line of its own; the
// next ordinary line closes the region.
TEST_F(ClassHelpers, HelpersStandInANolinesRegion) {
  std::ostringstream file;
  {
    CpppOutput out(file);
    CpppOutputState& state = cpppOutputState();
    state.generatedPosition = CpppPosition(kFile, 40);
    state.generatedThreshold = 41;
    out.syncPosition(CpppPosition(kFile, 1));
    out.writeText("int a;");
    out.writeClassArrayDest(request("K", {}));
    out.writeClassArrayDest(request("L", {}));
    out.syncPosition(CpppPosition(kFile, 2));
    out.writeText("int b;");
  }
  const std::string text = file.str();
  EXPECT_EQ(countOf(text, "#pragma save nolines"), 1) << text;
  EXPECT_EQ(countOf(text, "#pragma restore"), 1) << text;
  EXPECT_LT(text.find("#pragma save nolines"), text.find("_ClassArrayDest_K")) << text;
  EXPECT_LT(text.find("_ClassArrayDest_L"), text.find("#pragma restore")) << text;
  EXPECT_LT(text.find("#pragma restore"), text.find("int b;")) << text;
}

}  // namespace
