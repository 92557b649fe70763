// Build-time translator of the chip database source into the string table
// that norvane-embed compiles into libledgerly.so:
//   ledgerly-gen <chips.txt> <table.txt>
// Refuses the source (exit 1, message on stderr) when a check fails.
#include <fstream>
#include <iostream>
#include <sstream>

#include "debug/chipdb/tools/TableSource.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: ledgerly-gen <chips.txt> <table.txt>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string table, error;
  if (!ledgerly::TranslateTableSource(text.str(), argv[1], table, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << table;
  if (!out.flush()) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
