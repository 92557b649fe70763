// The query modes of ecpp-sem: --rank and --choose over types written as
// typeText prints them, with the classes the command line declares.
#pragma once

#include <iosfwd>

// The usage lines of the query modes.
void printQueryUsage(std::ostream& out);

// Runs a query when the arguments ask for one: the exit status (0, or 2
// for a usage error, the reason on err); -1 when no query mode is named.
int runQueryMode(int argc, char** argv, std::ostream& out, std::ostream& err);
