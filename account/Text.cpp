/*
 * Parses and trims short text by hand: blanks are cut from both ends without touching line breaks,
 * and a signed decimal becomes a 64-bit number or nothing.
 */
#include "account/Text.h"

#include <limits>

namespace Account {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    // When the text is all blanks, begin has met end and the result is empty.
    return text.mid(begin, end - begin);
}

std::optional<qint64> wholeNumber(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Empty text or a lone sign has no digits to read.
    if (i == text.size())
        return std::nullopt;
    qint64 n = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Built as a negative number so that the lowest value reads too.
        if (__builtin_mul_overflow(n, qint64(10), &n) || __builtin_sub_overflow(n, qint64(c - u'0'), &n))
            return std::nullopt;
    }
    if (negative)
        return n;
    // The lowest value has no positive counterpart, so 9223372036854775808 without a minus is
    // refused here instead of overflowing in the negation.
    if (n == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return -n;
}

} // namespace Account
