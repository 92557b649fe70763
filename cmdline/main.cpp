// quillon: the console EC++ and C compiler.
#include "cmdline/CommandLine.h"

int main(int argc, char** argv) { return commandLineMain(argc, argv); }
