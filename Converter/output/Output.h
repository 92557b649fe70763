// The C writer's side of the EC++ compiler: the writer (CpppOutput), C
// names (encodings, makeCName, the name map and the naming settings), the
// output-name assignment, the translation listing, the class browse
// database and file, and output files written whole through a temporary
// file. The one header outsiders include.
#pragma once

#include "Converter/output/AtomicFile.h"
#include "Converter/output/Browse.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/Listing.h"
#include "Converter/output/Naming.h"
#include "Converter/output/OutputName.h"
