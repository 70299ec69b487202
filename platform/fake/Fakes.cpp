// The fakes are header-only; this unit gives the library a body.
#include "platform/fake/FakeClock.h"
#include "platform/fake/MemoryBundleInfo.h"
#include "platform/fake/MemoryDefaults.h"
#include "platform/fake/MemoryLog.h"
