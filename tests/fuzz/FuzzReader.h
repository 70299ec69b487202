#pragma once

// One libFuzzer input for a quick JSON reader: the reader and the QJsonDocument decoder it stands
// in for must agree on the bytes (or the quick one declines them), and neither may crash.

#include "json/ReaderPairs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

template <typename Pair>
int check(Pair pair, const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    if (pair(text) == ReaderPairs::Agreement::different) {
        std::fprintf(stderr, "The quick reader read this otherwise than QJsonDocument: %s\n",
                     text.toPercentEncoding().constData());
        std::abort();
    }
    return 0;
}

} // namespace Fuzz
