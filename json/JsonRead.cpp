/*
 * Takes JSON bytes through strict checks into a RapidJSON document and turns its values into Qt
 * ones. parseDocument has the raw bytes checked as UTF-8, parses a padded copy, and sends the
 * events through Checked, where numberEvent gives each number its value. Padded copies on one
 * thread share a spare buffer, taken when a copy is made and offered back when it goes. The read
 * functions accept a null pointer as an absent value and write their output only on success.
 */
#include "json/JsonRead.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace Json {

namespace {

// Builds the document through the checks, as GenericDocument::Populate expects of a generator.
// Its strings are copies (the document outlives the parse's buffer).
struct Generator {
    const QByteArray &text;
    bool done = false;

    // Populate takes the parsed value over only when this returns true, and itself returns the
    // document, so the outcome is also kept in `done` for parseDocument.
    bool operator()(rapidjson::Document &document)
    {
        if (!isUtf8(text.constData(), std::size_t(text.size())))
            return false;
        const Padded padded(text);
        rapidjson::StringStream stream(padded.begin());
        rapidjson::Reader reader;
        Checked<rapidjson::Document> checked(document, mayEscapeSurrogates(text.constData(), std::size_t(text.size())));
        // Tell() counts only after a parse without error. For the four bytes "{}", NUL, "x" the
        // parse succeeds but stops at 2, not 4, and the text is declined.
        done = !reader.Parse<readFlags>(stream, checked).IsError() && padded.endsAt(stream.Tell());
        return done;
    }
};

} // namespace

bool isUtf8(const char *text, std::size_t size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *const end = p + size;
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    while (p < end) {
        // ASCII, the most of any file here, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // A set top bit in any of the eight bytes means a byte outside ASCII; the code below
            // then takes one character, and the outer loop tries eight bytes again.
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        // The eight-byte steps may land exactly on the end, where *p would read past the text.
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || !continuation(p[1]))
                return false;
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (end - p < 3)
                return false;
            // The second byte carries the limits: E0 9F BF would be an overlong U+07FF, and ED A0
            // 80 the surrogate U+D800.
            const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = c == 0xED ? 0x9F : 0xBF;
            if (p[1] < low || p[1] > high || !continuation(p[2]))
                return false;
            p += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (end - p < 4)
                return false;
            // F0 90 80 80 is U+10000, the first character that needs four bytes, and F4 8F BF BF
            // is U+10FFFF, the last there is.
            const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
            if (p[1] < low || p[1] > high || !continuation(p[2]) || !continuation(p[3]))
                return false;
            p += 4;
        } else {
            // Stray continuation bytes, C0 and C1 (which could only open overlong forms) and F5 to
            // FF end here.
            return false;
        }
    }
    return true;
}

namespace {

// Enough for a page of a thousand task rows (about 1.2 MB); a larger copy is let go.
constexpr qsizetype largestSpare = qsizetype(2) << 20;

QByteArray &spare()
{
    thread_local QByteArray bytes;
    return bytes;
}

} // namespace

QByteArray Padded::takeSpare()
{
    // The spare is left empty, so a second Padded alive on the same thread gets memory of its own.
    return std::exchange(spare(), QByteArray());
}

void Padded::keepSpare(QByteArray &&bytes)
{
    // When two copies overlapped, the larger buffer within the limit stays.
    if (bytes.capacity() <= largestSpare && bytes.capacity() > spare().capacity())
        spare() = std::move(bytes);
}

bool mayEscapeSurrogates(const char *text, std::size_t size)
{
    const char *const end = text + size;
    for (const char *p = text; (p = static_cast<const char *>(std::memchr(p, '\\', std::size_t(end - p))));) {
        ++p;
        if (end - p >= 3 && *p == 'u' && (p[1] == 'd' || p[1] == 'D')) {
            const char c = p[2];
            if ((c >= '8' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
                return true;
        }
    }
    return false;
}

bool parseDocument(const QByteArray &text, rapidjson::Document &document)
{
    Generator generator{text};
    document.Populate(generator);
    return generator.done;
}

NumberEvent numberEvent(const char *text, std::size_t size)
{
    using Kind = NumberEvent::Kind;
    const char *const end = text + size;
    NumberEvent event;
    // Without a fraction or an exponent: an integer while its digits fit 64 bits, as RapidJSON
    // reads it (Int and Uint where they fit 32 bits).
    if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
        if (size && *text == '-') {
            int64_t i = 0;
            const auto [at, error] = std::from_chars(text, end, i);
            if (error == std::errc() && at == end) {
                // -2147483648 is still Int, -2147483649 is Int64.
                event.kind = i >= std::numeric_limits<int32_t>::min() ? Kind::Int : Kind::Int64;
                event.integer = i;
                return event;
            }
        } else {
            uint64_t u = 0;
            const auto [at, error] = std::from_chars(text, end, u);
            // 18446744073709551616 is one too large for 64 bits, so it fails here and falls
            // through to be read as a double.
            if (error == std::errc() && at == end) {
                event.kind = u <= std::numeric_limits<uint32_t>::max() ? Kind::Uint : Kind::Uint64;
                event.unsignedInteger = u;
                return event;
            }
        }
    }
    // libstdc++'s from_chars rounds correctly, and reports a result out of range (an overflow, or
    // an underflow to zero) without a value.
    double d = 0;
    const auto [at, error] = std::from_chars(text, end, d, std::chars_format::general);
    if (error != std::errc() || at != end)
        return event;
    event.kind = Kind::Double;
    event.real = d;
    return event;
}

std::optional<qint64> Number::wholeInteger(double d)
{
    // Whole and inside [-2^63, 2^63): what QJsonValue::toInteger() converts.
    if (d != std::trunc(d) || !(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        return std::nullopt;
    // The cast is undefined outside the range of qint64, so the check must come first. It shuts
    // out 2^63 itself, one above the largest qint64, as well as infinities; NaN already fails the
    // comparison with its truncation.
    return qint64(d);
}

Number numberOf(uint64_t u)
{
    // Digits beyond the signed range read as a double, rounded as the text would be.
    if (u <= uint64_t(std::numeric_limits<qint64>::max()))
        return Number{true, qint64(u), 0};
    // 9223372036854775808 lands here: readDouble accepts it, while readInteger fails because
    // wholeInteger refuses 2^63.
    return Number{false, 0, double(u)};
}

std::optional<Number> number(const rapidjson::Value &value)
{
    // RapidJSON answers true here for every integer that fits the signed range, however it was
    // stored, so only values from 2^63 up reach the unsigned test.
    if (value.IsInt64())
        return numberOf(int64_t(value.GetInt64()));
    if (value.IsUint64())
        return numberOf(uint64_t(value.GetUint64()));
    if (value.IsDouble())
        return numberOf(value.GetDouble());
    return std::nullopt;
}

const QString &Names::operator()(const char *s, rapidjson::SizeType n)
{
    const std::string_view key(s, n);
    if (const auto found = m_names.find(key); found != m_names.end())
        return found->second;
    // The map's key must view this kept copy, since `s` need not outlive the call. A deque never
    // moves its elements when it grows at the end, so the views stay valid.
    const std::string &kept = m_texts.emplace_back(key);
    return m_names.emplace(std::string_view(kept), text(s, n)).first->second;
}

const QString *Names::find(std::string_view text) const
{
    const auto found = m_names.find(text);
    return found == m_names.end() ? nullptr : &found->second;
}

void Names::add(const QString &name)
{
    const std::string &kept = m_texts.emplace_back(name.toStdString());
    // A text already present keeps its first QString, as emplace does not replace.
    m_names.emplace(std::string_view(kept), name);
}

bool readString(const rapidjson::Value *v, QString &out)
{
    if (!v || !v->IsString())
        return false;
    out = text(*v);
    return true;
}

bool readBool(const rapidjson::Value *v, bool &out)
{
    if (!v || !v->IsBool())
        return false;
    out = v->GetBool();
    return true;
}

bool readInteger(const rapidjson::Value *v, qint64 &out)
{
    const std::optional<Number> n = v ? number(*v) : std::nullopt;
    // A whole double counts as an integer: 1e3 gives 1000, while 2.5 fails.
    const std::optional<qint64> i = n ? n->toInteger() : std::nullopt;
    if (!i)
        return false;
    out = *i;
    return true;
}

bool readDouble(const rapidjson::Value *v, double &out)
{
    const std::optional<Number> n = v ? number(*v) : std::nullopt;
    if (!n)
        return false;
    // Integers beyond 2^53 may round: 9007199254740993 comes out as 9007199254740992.
    out = n->toDouble();
    return true;
}

} // namespace Json
