#pragma once

#include <QByteArray>
#include <QString>

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <optional>

// Reading JSON text quickly with RapidJSON, straight into the program's own values.
//
// A quick reader takes only plain, standard JSON and declines everything else: the caller then
// decodes the same bytes with QJsonDocument, which decides, reports and explains as before.
// What the quick readers accept reads exactly as QJsonDocument reads it; what they decline is
// never an error in itself. Declined, besides invalid JSON: a byte order mark, a NUL byte, a
// number that rounds to zero or is written with a fraction of zero ("0.0", which QJsonDocument
// reads as the integer 0), a string that opens with U+FEFF or holds an escaped lone surrogate
// (RapidJSON refuses a lone high one itself), a key that comes twice in an object
// the reader looks into (where QJsonDocument keeps the last), and nesting deeper than a usage or
// row file ever goes.
namespace Json {

// The flags of every quick reader: strict UTF-8 and correctly rounded doubles.
constexpr unsigned readFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;

// Nesting beyond which a quick reader declines (before it goes deeper, so its recursion stays
// this shallow).
constexpr int deepestNesting = 64;

// Passes the events of a parse to `Handler`, declining the cases above that RapidJSON would take.
template <typename Handler>
class Checked {
public:
    explicit Checked(Handler &handler) : m_handler(handler) {}

    bool Null() { return m_handler.Null(); }
    bool Bool(bool b) { return m_handler.Bool(b); }
    bool Int(int i) { return m_handler.Int(i); }
    bool Uint(unsigned u) { return m_handler.Uint(u); }
    bool Int64(int64_t i) { return m_handler.Int64(i); }
    bool Uint64(uint64_t u) { return m_handler.Uint64(u); }
    // A double of zero may stand for an underflow such as 1e-400, which QJsonDocument refuses.
    bool Double(double d) { return d != 0 && m_handler.Double(d); }
    bool RawNumber(const char *, rapidjson::SizeType, bool) { return false; }
    bool String(const char *s, rapidjson::SizeType n, bool copy) { return plain(s, n) && m_handler.String(s, n, copy); }
    bool StartObject() { return ++m_depth <= deepestNesting && m_handler.StartObject(); }
    bool Key(const char *s, rapidjson::SizeType n, bool copy) { return plain(s, n) && m_handler.Key(s, n, copy); }
    bool EndObject(rapidjson::SizeType n) { --m_depth; return m_handler.EndObject(n); }
    bool StartArray() { return ++m_depth <= deepestNesting && m_handler.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { --m_depth; return m_handler.EndArray(n); }

private:
    // QJsonDocument drops a byte order mark that opens a string as written, and keeps one written
    // as an escape; from the decoded text the two cannot be told apart. A lone low surrogate
    // written as an escape comes out of RapidJSON as bytes no UTF-8 text holds (ED B0..BF),
    // where QJsonDocument keeps the surrogate.
    static bool plain(const char *s, rapidjson::SizeType n)
    {
        if (n >= 3 && s[0] == '\xEF' && s[1] == '\xBB' && s[2] == '\xBF')
            return false;
        for (const char *p = s; (p = static_cast<const char *>(std::memchr(p, '\xED', size_t(s + n - p))));) {
            if (++p < s + n && static_cast<unsigned char>(*p) >= 0xA0)
                return false;
        }
        return true;
    }

    Handler &m_handler;
    int m_depth = 0;
};

// Parses the whole text, passing its events to the handler; false when the quick way declines.
template <typename Handler>
bool parseEvents(const QByteArray &text, Handler &handler)
{
    // The bytes of a QByteArray always end in a NUL, which ends RapidJSON's string stream.
    rapidjson::StringStream stream(text.constData());
    rapidjson::Reader reader;
    Checked<Handler> checked(handler);
    if (reader.Parse<readFlags>(stream, checked).IsError())
        return false;
    // A NUL byte inside the text ended it early; QJsonDocument refuses such a text.
    return stream.Tell() == size_t(text.size());
}

// The whole text as a RapidJSON document; false when the quick way declines.
bool parseDocument(const QByteArray &text, rapidjson::Document &document);

// A number as QJsonDocument reads it: an integer when its digits fit 64 bits, else a double.
struct Number {
    bool isInteger = false;
    qint64 integer = 0;
    double real = 0;

    // QJsonValue::toDouble().
    double toDouble() const { return isInteger ? double(integer) : real; }
    // QJsonValue::toInteger() when it succeeds: an integer, or a whole double inside 64 bits.
    std::optional<qint64> toInteger() const
    {
        if (isInteger)
            return integer;
        return wholeInteger(real);
    }
    static std::optional<qint64> wholeInteger(double d);
};

// The number of a RapidJSON value; absent when it is not a number.
std::optional<Number> number(const rapidjson::Value &value);
inline Number numberOf(int64_t i) { return Number{true, i, 0}; }
Number numberOf(uint64_t u);
inline Number numberOf(double d) { return Number{false, 0, d}; }

// The members of an object that a reader looks for, by name, in `found` (null where absent);
// false when the value is not an object, or one of the names comes twice.
template <std::size_t N>
bool members(const rapidjson::Value &object, const QLatin1StringView (&names)[N], const rapidjson::Value *(&found)[N])
{
    if (!object.IsObject())
        return false;
    std::fill(std::begin(found), std::end(found), nullptr);
    for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
        for (std::size_t i = 0; i < N; ++i) {
            if (m->name.GetStringLength() == rapidjson::SizeType(names[i].size())
                && std::equal(names[i].begin(), names[i].end(), m->name.GetString())) {
                if (found[i])
                    return false;
                found[i] = &m->value;
                break;
            }
        }
    }
    return true;
}

// Readers of required values, as the tree decoders read them: false on absent or a wrong type.
bool readString(const rapidjson::Value *v, QString &out);
bool readBool(const rapidjson::Value *v, bool &out);
bool readInteger(const rapidjson::Value *v, qint64 &out);
bool readDouble(const rapidjson::Value *v, double &out);
inline bool isAbsent(const rapidjson::Value *v) { return !v || v->IsNull(); }

inline QString text(const char *s, rapidjson::SizeType n) { return QString::fromUtf8(s, qsizetype(n)); }
inline QString text(const rapidjson::Value &value)
{
    return QString::fromUtf8(value.GetString(), qsizetype(value.GetStringLength()));
}
// Whether a key (or string) equals an ASCII text.
inline bool is(const rapidjson::Value &value, QLatin1StringView name)
{
    return value.GetStringLength() == rapidjson::SizeType(name.size())
           && std::equal(name.begin(), name.end(), value.GetString());
}
inline bool is(const char *s, rapidjson::SizeType n, QLatin1StringView name)
{
    return n == rapidjson::SizeType(name.size()) && std::equal(name.begin(), name.end(), s);
}

} // namespace Json
