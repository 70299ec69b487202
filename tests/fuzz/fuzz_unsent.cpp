// libFuzzer harness: the quick reader of the unsent rows against its QJsonDocument decoder.
#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return Fuzz::check(ReaderPairs::unsent, data, size);
}
