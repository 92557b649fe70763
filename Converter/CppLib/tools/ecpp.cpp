// ecpp: the preprocessor as a console program. Its arguments are those of a
// preprocessor run (options, input file, optional output file); the output
// goes to standard output unless an output file is named, and the exit
// status is the run status. Used for the separate-process mode, for
// benchmarks and by users.
#include "Converter/CppLib/pp.h"

int main(int argc, char** argv) {
  return pp_main(argc, argv, nullptr);
}
