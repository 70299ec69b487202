#include "json/JsonText.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Json {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";
// Whole doubles up to this magnitude are written as integers, as QJsonValue does.
constexpr double largestExactInteger = 9007199254740992.0; // 2^53

// The escape of an ASCII character other than \uXXXX, or nothing when it stands for itself.
const char *shortEscape(char16_t c)
{
    switch (c) {
    case u'"': return "\\\"";
    case u'\\': return "\\\\";
    case u'\b': return "\\b";
    case u'\f': return "\\f";
    case u'\n': return "\\n";
    case u'\r': return "\\r";
    case u'\t': return "\\t";
    default: return nullptr;
    }
}

} // namespace

void Text::grow(qsizetype n)
{
    m_out.resize(std::max(m_used + n, std::max<qsizetype>(256, m_out.size() * 2)));
}

void Text::string(QStringView text)
{
    // At most six bytes for each UTF-16 unit (an escape), and the quotes.
    char *out = room(text.size() * 6 + 2);
    char *const start = out;
    *out++ = '"';
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    // QJsonDocument drops a byte order mark that opens a string as written (not one written as
    // an escape), so such a text would lose its first character at every reading.
    if (p < end && *p == 0xfeff) {
        std::memcpy(out, "\\ufeff", 6);
        out += 6;
        ++p;
    }
    while (p < end) {
        const char16_t c = *p;
        if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\') {
            *out++ = char(c);
            ++p;
            continue;
        }
        if (c < 0x80) {
            if (const char *escaped = shortEscape(c)) {
                *out++ = escaped[0];
                *out++ = escaped[1];
            } else {
                *out++ = '\\';
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hexDigits[c >> 4];
                *out++ = hexDigits[c & 0xf];
            }
            ++p;
            continue;
        }
        if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            const char32_t u = QChar::surrogateToUcs4(c, p[1]);
            *out++ = char(0xf0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3f));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
            p += 2;
            continue;
        }
        if (QChar::isSurrogate(c)) {
            *out++ = '\\';
            *out++ = 'u';
            *out++ = hexDigits[(c >> 12) & 0xf];
            *out++ = hexDigits[(c >> 8) & 0xf];
            *out++ = hexDigits[(c >> 4) & 0xf];
            *out++ = hexDigits[c & 0xf];
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        }
        ++p;
    }
    *out++ = '"';
    m_used += out - start;
}

void Text::integer(qint64 n)
{
    char *out = room(20);
    m_used += std::to_chars(out, out + 20, n).ptr - out;
}

void Text::shortest(double d)
{
    char *out = room(32);
    m_used += std::to_chars(out, out + 32, d).ptr - out;
}

void Text::number(double d)
{
    if (d == std::trunc(d) && std::fabs(d) <= largestExactInteger) {
        integer(qint64(d));
    } else {
        const QByteArray text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        raw(text.constData(), text.size());
    }
}

} // namespace Json
