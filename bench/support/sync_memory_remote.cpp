// The sync benchmarks run against the in-memory test remote.
#include "sync/MemoryRemote.cpp"
