// The loader library: debug tables, target access, program readers.
// Everything outside debug/loader includes only this header.
#pragma once

#include "common/DebugRecords.h"
#include "debug/loader/ContentBlock.h"
#include "debug/loader/ReaderUtils.h"
#include "debug/loader/TargetAccess.h"
#include "debug/loader/ExportedQueries.h"
#include "debug/loader/HexFormat.h"
#include "debug/loader/ObjFileStream.h"
#include "debug/loader/OmfReader.h"
#include "debug/loader/UbrofReader.h"
#include "debug/loader/Ieee695Reader.h"
#include "debug/loader/Ad2500Reader.h"
#include "debug/loader/TableHolder.h"
