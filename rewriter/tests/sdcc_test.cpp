// End to end with sdcc: a C file whose functions and variables carry
// mangled names (some with the hash prefix) is built with `sdcc --debug`;
// after Rewrite with flag 1 the loader reads the file (loaddump result 0),
// lists the demangled names, every record checksum holds and the code
// image is byte for byte the one before.
#include "debug/loader/tests/RunProgram.h"
#include "rewriter/Unfurl.h"
#include "rewriter/tests/RewriteFixture.h"

namespace {

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST_F(RewriteTest, SdccBuiltFileLoadsWithDemangledNames) {
  WriteText(Path("motor.c"),
            "int _0motor_speed;\n"
            "int _1smcount__5Motor = 3;\n"
            "int _63_f__Fi(int x) { return x + _0motor_speed; }\n"
            "int start__5MotorFi(int speed) { _0motor_speed = speed; return _1smcount__5Motor; }\n"
            "int get__C5MotorFv(void) { return _0motor_speed; }\n"
            "void main(void) { start__5MotorFi(_63_f__Fi(2)); get__C5MotorFv(); }\n");
  ASSERT_EQ(RunProgram({"sdcc", "--debug", "-o", Path("motor.ihx"), Path("motor.c")}, Path("sdcc.log")), 0);
  std::string file = Path("motor.omf");
  std::vector<uint8_t> before = ReadBytes(file);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(RunProgram({LOADDUMP_PATH, "--image", Path("before.img"), file}, Path("before.dump")), 0);

  ASSERT_EQ(Rewrite(file.c_str(), 1), 1);
  Records(ReadBytes(file));  // every checksum
  ASSERT_EQ(RunProgram({LOADDUMP_PATH, "--image", Path("after.img"), file}, Path("after.dump")), 0);
  std::string dump = ReadText(Path("after.dump"));
  EXPECT_NE(dump.find("result 0"), std::string::npos) << dump;
  for (const char* name : {"symbol motor_speed ", "symbol Motor::count ", "symbol f(int) ",
                           "symbol Motor::start(int) ", "symbol Motor::get() const ", "scope f(int) ",
                           "scope Motor::start(int) ", "scope Motor::get() const ", "symbol main "})
    EXPECT_NE(dump.find(name), std::string::npos) << name << "\n" << dump;
  EXPECT_EQ(dump.find("__"), std::string::npos) << dump;
  EXPECT_EQ(ReadBytes(Path("after.img")), ReadBytes(Path("before.img")));
  // The line records are those of before: the same count of "line" entries.
  std::string old = ReadText(Path("before.dump"));
  auto lines = [](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("\nline "); at != std::string::npos; at = text.find("\nline ", at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(lines(dump), lines(old));
  EXPECT_GT(lines(dump), 0u);
}
