// Our own operating-system layer: the pieces of the Windows platform that the
// libraries rely on, built on POSIX. All outsiders include this header.
#pragma once

#include "platform/ExeLauncher.h"
#include "platform/MovableMemory.h"
#include "platform/Process.h"
#include "platform/ProgramPath.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
