#pragma once

#include <QByteArray>
#include <QString>

// RapidJSON scans strings and white space sixteen bytes at a time; its aligned loads may read up
// to fifteen bytes past the end of the text, which the readers here always pad (see Padded).
// Every file includes RapidJSON through this header, so all agree on it.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

// Reading JSON text quickly with RapidJSON, straight into the program's own values.
//
// A quick reader takes only plain, standard JSON and declines everything else: the caller then
// decodes the same bytes with QJsonDocument, which decides, reports and explains as before.
// What the quick readers accept reads exactly as QJsonDocument reads it; what they decline is
// never an error in itself. Declined, besides invalid JSON: a byte order mark, a NUL byte, a
// number that rounds to zero or is written with a fraction of zero ("0.0", which QJsonDocument
// reads as the integer 0), a string that opens with U+FEFF or holds an escaped lone surrogate
// (RapidJSON refuses a lone high one itself), a key that comes twice in an object
// the reader looks into (where QJsonDocument keeps the last), a number too large or too small
// for a double, and nesting deeper than a usage or row file ever goes.
namespace Json {

// The flags of every quick reader: numbers come as their text, which Checked converts itself.
// RapidJSON 1.1.0's own conversion must never run: with long mantissas and large negative
// exponents its full-precision path reads past its table of cached powers (a crash), and it
// misreads others ("0e300" as 1.3e300). The text is checked to be UTF-8 as a whole beforehand
// (outside strings any other byte than ASCII fails the parse anyway), which is several times
// quicker than RapidJSON's check of each string.
constexpr unsigned readFlags = rapidjson::kParseNumbersAsStringsFlag;

// A number's text (valid JSON, as the parser passed it) as the event RapidJSON would give for it
// were its conversion sound: an integer that fits 32 or 64 bits as Int, Uint, Int64 or Uint64,
// anything else as a correctly rounded double (std::from_chars); declined when the double
// overflows or underflows to zero, which QJsonDocument refuses.
struct NumberEvent {
    enum class Kind { Int, Uint, Int64, Uint64, Double, Declined };
    Kind kind = Kind::Declined;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double real = 0;
};
NumberEvent numberEvent(const char *text, std::size_t size);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF), as QJsonDocument requires of a string.
bool isUtf8(const char *text, std::size_t size);

// Nesting beyond which a quick reader declines (before it goes deeper, so its recursion stays
// this shallow).
constexpr int deepestNesting = 64;

// A handler that passes over whole values (those of keys it does not read) derives from this and
// calls skip() from its StartObject or StartArray: the rest of that value then goes past it (still
// checked, see Checked), and at the value's end it hears skipped() instead of EndObject or EndArray.
class Skipper {
protected:
    bool skip()
    {
        m_skipDepth = 1;
        return true;
    }

private:
    template <typename>
    friend class Checked;
    int m_skipDepth = 0; // objects and arrays open inside the value passed over
};

// Passes the events of a parse to `Handler`, declining the cases above that RapidJSON would take.
template <typename Handler>
class Checked {
public:
    // `surrogateEscapes`: whether the text may hold an escaped surrogate at all (see
    // mayEscapeSurrogates); without one, no string needs looking through for it.
    explicit Checked(Handler &handler, bool surrogateEscapes = true)
        : m_handler(handler), m_surrogateEscapes(surrogateEscapes) {}

    bool Null() { return skipping() || m_handler.Null(); }
    bool Bool(bool b) { return skipping() || m_handler.Bool(b); }
    bool Int(int i) { return skipping() || m_handler.Int(i); }
    bool Uint(unsigned u) { return skipping() || m_handler.Uint(u); }
    bool Int64(int64_t i) { return skipping() || m_handler.Int64(i); }
    bool Uint64(uint64_t u) { return skipping() || m_handler.Uint64(u); }
    // A double of zero may stand for an underflow such as 1e-400, which QJsonDocument refuses.
    bool Double(double d) { return d != 0 && (skipping() || m_handler.Double(d)); }
    // Every number arrives as its text (readFlags) and goes on as the event of its value.
    bool RawNumber(const char *s, rapidjson::SizeType n, bool)
    {
        using Kind = NumberEvent::Kind;
        const NumberEvent number = numberEvent(s, n);
        switch (number.kind) {
        case Kind::Int: return Int(int(number.integer));
        case Kind::Uint: return Uint(unsigned(number.unsignedInteger));
        case Kind::Int64: return Int64(number.integer);
        case Kind::Uint64: return Uint64(number.unsignedInteger);
        case Kind::Double: return Double(number.real);
        case Kind::Declined: break;
        }
        return false;
    }
    bool String(const char *s, rapidjson::SizeType n, bool copy)
    {
        return plain(s, n) && (skipping() || m_handler.String(s, n, copy));
    }
    bool StartObject() { return ++m_depth <= deepestNesting && (deeperInSkipped() || m_handler.StartObject()); }
    bool Key(const char *s, rapidjson::SizeType n, bool copy)
    {
        return plain(s, n) && (skipping() || m_handler.Key(s, n, copy));
    }
    bool EndObject(rapidjson::SizeType n)
    {
        --m_depth;
        if constexpr (skips)
            if (skipping())
                return shallowerInSkipped();
        return m_handler.EndObject(n);
    }
    bool StartArray() { return ++m_depth <= deepestNesting && (deeperInSkipped() || m_handler.StartArray()); }
    bool EndArray(rapidjson::SizeType n)
    {
        --m_depth;
        if constexpr (skips)
            if (skipping())
                return shallowerInSkipped();
        return m_handler.EndArray(n);
    }

private:
    static constexpr bool skips = std::is_base_of_v<Skipper, Handler>;

    bool skipping() const
    {
        if constexpr (skips)
            return m_handler.m_skipDepth > 0;
        else
            return false;
    }
    bool deeperInSkipped()
    {
        if constexpr (skips) {
            if (skipping()) {
                ++m_handler.m_skipDepth;
                return true;
            }
        }
        return false;
    }
    bool shallowerInSkipped() { return --m_handler.m_skipDepth > 0 || m_handler.skipped(); }

    // QJsonDocument drops a byte order mark that opens a string as written, and keeps one written
    // as an escape; from the decoded text the two cannot be told apart. A lone low surrogate
    // written as an escape comes out of RapidJSON as bytes no UTF-8 text holds (ED B0..BF),
    // where QJsonDocument keeps the surrogate.
    bool plain(const char *s, rapidjson::SizeType n) const
    {
        if (n >= 3 && s[0] == '\xEF' && s[1] == '\xBB' && s[2] == '\xBF')
            return false;
        if (!m_surrogateEscapes)
            return true;
        for (const char *p = s; (p = static_cast<const char *>(std::memchr(p, '\xED', size_t(s + n - p))));) {
            if (++p < s + n && static_cast<unsigned char>(*p) >= 0xA0)
                return false;
        }
        return true;
    }

    Handler &m_handler;
    bool m_surrogateEscapes;
    int m_depth = 0;
};

// Whether the text holds anything that may be an escaped surrogate (a backslash, "u", "d" or "D"
// and a digit 8 to f); an escaped backslash before such letters counts too, which only costs a
// look through every string.
bool mayEscapeSurrogates(const char *text, std::size_t size);

// A copy of a text followed by sixteen NUL bytes, for RapidJSON to read (and, parsing in place,
// to write its decoded strings into). The first NUL ends its stream. The copy's memory is kept
// for the next parse on the same thread where it is no larger than a page of server rows: a
// fresh megabyte for each page costs the allocator and the kernel more than the copying does.
class Padded {
public:
    explicit Padded(const QByteArray &text) : m_size(std::size_t(text.size())), m_bytes(takeSpare())
    {
        m_bytes.resize(text.size() + 16);
        std::memcpy(m_bytes.data(), text.constData(), m_size);
        std::memset(m_bytes.data() + m_size, 0, 16);
    }
    ~Padded() { keepSpare(std::move(m_bytes)); }
    Padded(const Padded &) = delete;
    Padded &operator=(const Padded &) = delete;

    char *data() { return m_bytes.data(); }
    // Whether the parse stopped at the text's end (a NUL byte inside it ends the stream early,
    // where QJsonDocument refuses the text).
    bool endsAt(std::size_t position) const { return position == m_size; }
    const char *begin() const { return m_bytes.constData(); }
    std::size_t size() const { return m_size; }

private:
    // This thread's memory from the last parse (empty while a parse holds it), and giving it back.
    static QByteArray takeSpare();
    static void keepSpare(QByteArray &&bytes);

    std::size_t m_size;
    QByteArray m_bytes;
};

// Parses the whole text, passing its events to the handler; false when the quick way declines.
// Strings are decoded in a copy of the text: the handler's strings live as long as the parse.
template <typename Handler>
bool parseEvents(const QByteArray &text, Handler &handler)
{
    if (!isUtf8(text.constData(), std::size_t(text.size())))
        return false;
    Padded padded(text);
    rapidjson::InsituStringStream stream(padded.data());
    rapidjson::Reader reader;
    Checked<Handler> checked(handler, mayEscapeSurrogates(text.constData(), std::size_t(text.size())));
    if (reader.Parse<readFlags | rapidjson::kParseInsituFlag>(stream, checked).IsError())
        return false;
    return padded.endsAt(stream.Tell());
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

// Inserts a new key into a map (QMap), at its end with one comparison when the keys come in
// order, as QJsonDocument writes them. False for a key already there (whose value is then
// replaced): QJsonDocument would keep the last of two; declined.
template <typename Map, typename Value>
bool insertNew(Map &map, const QString &key, Value &&value)
{
    const qsizetype before = map.size();
    map.insert(map.cend(), key, std::forward<Value>(value));
    return map.size() != before;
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
// Texts that come back again and again in one file (application ids, field names, a user id):
// each is made into a QString once, and shared after.
class Names {
public:
    // The QString of the text, made the first time; it stays where it is while the Names live.
    const QString &operator()(const char *s, rapidjson::SizeType n);
    // The QString kept for the text, or null when none was.
    const QString *find(std::string_view text) const;
    // Keeps `name` for its UTF-8 text.
    void add(const QString &name);

private:
    std::deque<std::string> m_texts; // the keys' bytes, where they stay put
    std::unordered_map<std::string_view, QString> m_names;
};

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
