// Redeclarations in one scope against g++: each row is C++ text, which
// g++ -std=c++98 -fsyntax-only accepts or rejects, and the same two
// declarations made through the scope, whose verdict (absorbed, overload,
// or a message) must agree with g++ except on the rows that are EC++ rules
// of their own, which say so.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Converter/semantics/tests/SemFixture.h"

using namespace CpppTypes;

namespace {

// Coexist means that declare gave no error and returned something other than the first object,
// which covers both an overload and a tag sharing its name with a variable.
enum class Verdict { Absorbed, Coexist, Rejected };

const char* verdictText(Verdict v) {
  return v == Verdict::Absorbed ? "absorbed" : v == Verdict::Coexist ? "coexist" : "rejected";
}

class RedeclarationPeer : public SemTest {
 protected:
  // An aggregate, so the rows can brace-initialise it and leave off the trailing members. Typedef
  // and Tag rows pass a null storage.
  struct Declaration {
    enum Kind { Variable, Function, Typedef, Tag } kind;
    CpppTypeInfo* type;
    CpppAst* storage;
    // Since 0 marks a parameter without a default, a row cannot express a default argument whose
    // value is zero.
    std::vector<int> defaults = {};  // per parameter: 0 none, else a default of that value
    const char* name = "n";
  };

  // Builds the object without entering it in the scope; scopeVerdict does that, because the result
  // of declare is what it examines.
  CpppObjectInfo* make(CpppScope* file, const Declaration& d) {
    CpppDeclInfo& r = record(file, d.type, d.storage);
    // An empty vector leaves the record's defaultArguments as record() set it, whereas {0, 0}
    // still builds a list, with two empty entries.
    if (!d.defaults.empty()) {
      auto* list = new CpppAst_ExprList();
      // The placeholder keeps the list aligned with the parameters: {0, 2} becomes an empty entry
      // followed by the integer 2, so the default belongs to the second parameter.
      for (int value : d.defaults) list->addSon(value ? new CpppAst_Integer(value) : CpppSpec::emptyExpr);
      r.defaultArguments = list;
      // Remembered here because the list must outlive this call; TearDown deletes it once the test
      // body has finished with the records.
      lists.push_back(list);
    }
    CpppIdent ident(d.name);
    switch (d.kind) {
      case Declaration::Variable: return new CpppAst_Object_Variable(ident, r);
      case Declaration::Function: return new CpppAst_Object_Function(ident, r);
      case Declaration::Typedef: return new CpppAst_Object_Typedef(ident, r);
      case Declaration::Tag: return new CpppAst_Object_Class(ident, r);
    }
    // Reached only if kind holds none of the four enumerators, as each case returns.
    return nullptr;
  }

  // The scope's verdict on declaring `first` then `second` in one scope.
  Verdict scopeVerdict(const Declaration& first, const Declaration& second, std::string& messages) {
    // A scope is requested for each pair, so the name n declared by one row does not meet the n of
    // the next.
    CpppScope* file = scope(context->currentScope, kScopeFile);
    // Drops messages that are already pending, so that the text collected below belongs to this
    // pair alone.
    takeMessages();
    CpppObjectInfo* a = make(file, first);
    file->declare(a, context);
    CpppObjectInfo* b = make(file, second);
    CpppObjectInfo* answer = file->declare(b, context);
    messages = takeMessages();
    // Errors are tested before the returned pointer, so a refused declaration counts as Rejected
    // whichever object declare hands back.
    if (messages.find("error T") != std::string::npos) return Verdict::Rejected;
    // Pointer identity tells the two accepted outcomes apart: getting the first object back means
    // the second declaration was merged into it.
    return answer == a ? Verdict::Absorbed : Verdict::Coexist;
  }

  // The lists go first, while whatever the base fixture tears down still exists.
  void TearDown() override {
    for (CpppAst* list : lists) CpppAst::deleteNode(list);
    SemTest::TearDown();
  }

  std::vector<CpppAst*> lists;
};

// g++'s verdict on a text: accepted or rejected.
bool gxxAccepts(const std::string& text, std::string& diagnostics) {
  namespace fs = std::filesystem;
  fs::path file = fs::temp_directory_path() / ("redecl-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                               "-" + std::to_string(std::rand()) + ".cpp");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before g++ opens it.
  std::ofstream(file) << text << '\n';
  // popen captures standard output only, so the redirection is needed to collect the diagnostics
  // g++ writes to standard error.
  std::string command = "g++ -std=c++98 -fsyntax-only " + file.string() + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) diagnostics += buffer;
  // Output has been read to its end by now, so g++ cannot be blocked on a full pipe while pclose
  // waits for it. If popen fails, the status is -1, which counts as not accepted.
  int status = pipe ? pclose(pipe) : -1;
  fs::remove(file);
  return status == 0;
}

TEST_F(RedeclarationPeer, AgreesWithGxx) {
  using D = Declaration;
  using namespace CpppSpec;
  // The receiver is the result type and the arguments are the parameters. fi and fc differ only in
  // the parameter, which makes an overload; fi and ci differ only in the result, which is refused
  // with 218.
  CpppTypeInfo* fi = intType->functionReturning(intType);
  CpppTypeInfo* fc = intType->functionReturning(charType);
  CpppTypeInfo* ci = charType->functionReturning(intType);
  // Two parameters are needed to show defaults accumulating: {0, 2} then {1, 0} is absorbed
  // because the earlier declaration already covers the second parameter, while {0, 0} then {1, 0}
  // leaves it uncovered and gives 380.
  CpppTypeInfo* vii = voidType->functionReturning(intType, intType);
  CpppTypeInfo* vi = voidType->functionReturning(intType);
  CpppTypeInfo* open = intType->openArrayOf(context, nullptr);
  CpppTypeInfo* two = intType->arrayOf(2, context, nullptr, false);
  CpppTypeInfo* three = intType->arrayOf(3, context, nullptr, false);
  CpppTypeInfo* longOpen = longType->openArrayOf(context, nullptr);
  // Uses the same name n that Declaration gives by default, so the tag really competes with the
  // variable in those rows.
  auto* tagType = new CpppAst_Type_Class(new CpppAst_SimpleName(CpppIdent("n")));
  struct Row {
    const char* text;
    D first, second;
    Verdict expected;    // the scope's verdict
    int message;         // the message the scope gives, 0 for none
    // Only whether this is null affects the checks; the text itself documents the rule for the
    // reader.
    const char* ecppRule;  // non-null: EC++ differs from C++ on purpose
  } rows[] = {
      {"int n; int n;", {D::Variable, intType, storageGlobal}, {D::Variable, intType, storageGlobal},
       Verdict::Rejected, 205, nullptr},
      {"extern int n; int n;", {D::Variable, intType, storageExtern}, {D::Variable, intType, storageGlobal},
       Verdict::Absorbed, 0, nullptr},
      {"extern int n; extern char n;", {D::Variable, intType, storageExtern}, {D::Variable, charType, storageExtern},
       Verdict::Rejected, 205, nullptr},
      {"int n; extern int n;", {D::Variable, intType, storageGlobal}, {D::Variable, intType, storageExtern},
       Verdict::Absorbed, 0, nullptr},
      {"static int n; extern int n;", {D::Variable, intType, storageStatic}, {D::Variable, intType, storageExtern},
       Verdict::Absorbed, 0, nullptr},
      {"extern int n[]; int n[2];", {D::Variable, open, storageExtern}, {D::Variable, two, storageGlobal},
       Verdict::Absorbed, 0, nullptr},
      {"int n[2]; extern int n[];", {D::Variable, two, storageGlobal}, {D::Variable, open, storageExtern},
       Verdict::Absorbed, 0, nullptr},
      {"extern int n[2]; extern int n[];", {D::Variable, two, storageExtern}, {D::Variable, open, storageExtern},
       Verdict::Absorbed, 0, nullptr},
      {"extern int n[2]; int n[3];", {D::Variable, two, storageExtern}, {D::Variable, three, storageGlobal},
       Verdict::Rejected, 205, nullptr},
      {"extern long n[]; int n[3];", {D::Variable, longOpen, storageExtern}, {D::Variable, three, storageGlobal},
       Verdict::Rejected, 205, nullptr},
      {"int n[2]; int n[3];", {D::Variable, two, storageGlobal}, {D::Variable, three, storageGlobal},
       Verdict::Rejected, 205, nullptr},
      {"int n(int); int n(int);", {D::Function, fi, storageEFunction}, {D::Function, fi, storageEFunction},
       Verdict::Absorbed, 0, nullptr},
      {"int n(int); int n(int) { return 0; }", {D::Function, fi, storageEFunction},
       {D::Function, fi, storageGFunction}, Verdict::Absorbed, 0, nullptr},
      {"int n(int); int n(char);", {D::Function, fi, storageEFunction}, {D::Function, fc, storageEFunction},
       Verdict::Coexist, 0, nullptr},
      {"int n(int); char n(int);", {D::Function, fi, storageEFunction}, {D::Function, ci, storageEFunction},
       Verdict::Rejected, 218, nullptr},
      {"int n(int); static int n(int);", {D::Function, fi, storageEFunction}, {D::Function, fi, storageSFunction},
       Verdict::Rejected, 221, nullptr},
      {"static int n(int); int n(int) { return 0; }", {D::Function, fi, storageSFunction},
       {D::Function, fi, storageGFunction}, Verdict::Rejected, 221,
       "any other difference reports message 221 \"Storage classes do not match for function `%s'\""},
      {"void n(int = 1); void n(int = 1);", {D::Function, vi, storageEFunction, {1}},
       {D::Function, vi, storageEFunction, {1}}, Verdict::Rejected, 219, nullptr},
      {"void n(int, int = 2); void n(int = 1, int);", {D::Function, vii, storageEFunction, {0, 2}},
       {D::Function, vii, storageEFunction, {1, 0}}, Verdict::Absorbed, 0, nullptr},
      {"void n(int, int); void n(int = 1, int);", {D::Function, vii, storageEFunction, {0, 0}},
       {D::Function, vii, storageEFunction, {1, 0}}, Verdict::Rejected, 380, nullptr},
      {"typedef int n; typedef int n;", {D::Typedef, intType, nullptr}, {D::Typedef, intType, nullptr},
       Verdict::Absorbed, 0, nullptr},
      {"typedef int n; typedef char n;", {D::Typedef, intType, nullptr}, {D::Typedef, charType, nullptr},
       Verdict::Rejected, 205, nullptr},
      {"struct n {}; int n;", {D::Tag, tagType, nullptr}, {D::Variable, intType, storageGlobal}, Verdict::Coexist, 0,
       nullptr},
      {"int n; struct n {};", {D::Variable, intType, storageGlobal}, {D::Tag, tagType, nullptr}, Verdict::Coexist, 0,
       nullptr},
      {"int n; int n(int);", {D::Variable, intType, storageGlobal}, {D::Function, fi, storageEFunction},
       Verdict::Rejected, 205, nullptr},
      {"typedef int n; int n;", {D::Typedef, intType, nullptr}, {D::Variable, intType, storageGlobal},
       Verdict::Rejected, 205, nullptr},
  };
  // The checks are EXPECT rather than ASSERT, so a failing row does not stop the later ones, and
  // the trace names the failing row by its C++ text.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::string messages, gxx;
    Verdict verdict = scopeVerdict(row.first, row.second, messages);
    EXPECT_EQ(verdict, row.expected) << verdictText(verdict) << "\n" << messages;
    // The number is matched with its surroundings, for example " T205 : ", so it cannot match
    // inside a longer number. A row with 0 demands complete silence, so even a message that is not
    // an error fails it.
    if (row.message)
      EXPECT_NE(messages.find(" T" + std::to_string(row.message) + " : "), std::string::npos) << messages;
    else
      EXPECT_EQ(messages, "");
    bool accepted = gxxAccepts(row.text, gxx);
    if (row.ecppRule) {
      // EC++ on purpose: g++ accepts what the rule refuses.
      EXPECT_TRUE(accepted) << gxx;
      EXPECT_EQ(verdict, Verdict::Rejected);
      // Skips the agreement check below, which would fail here because the two verdicts differ by
      // design.
      continue;
    }
    // The exit status of g++ cannot tell a redeclaration from an overload, so Absorbed and Coexist
    // both count as acceptance; only the expected column separates them.
    EXPECT_EQ(accepted, verdict != Verdict::Rejected) << "g++: " << (gxx.empty() ? "accepted" : gxx)
                                                      << "scope: " << verdictText(verdict);
  }
}

}  // namespace
