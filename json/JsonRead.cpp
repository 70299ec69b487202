#include "json/JsonRead.h"

#include <cmath>
#include <limits>

namespace Json {

namespace {

// Builds the document through the checks, as GenericDocument::Populate expects of a generator.
struct Generator {
    const QByteArray &text;
    bool done = false;

    bool operator()(rapidjson::Document &document)
    {
        done = parseEvents(text, document);
        return done;
    }
};

} // namespace

bool parseDocument(const QByteArray &text, rapidjson::Document &document)
{
    Generator generator{text};
    document.Populate(generator);
    return generator.done;
}

std::optional<qint64> Number::wholeInteger(double d)
{
    // Whole and inside [-2^63, 2^63): what QJsonValue::toInteger() converts.
    if (d != std::trunc(d) || !(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        return std::nullopt;
    return qint64(d);
}

Number numberOf(uint64_t u)
{
    // Digits beyond the signed range read as a double, rounded as the text would be.
    if (u <= uint64_t(std::numeric_limits<qint64>::max()))
        return Number{true, qint64(u), 0};
    return Number{false, 0, double(u)};
}

std::optional<Number> number(const rapidjson::Value &value)
{
    if (value.IsInt64())
        return numberOf(int64_t(value.GetInt64()));
    if (value.IsUint64())
        return numberOf(uint64_t(value.GetUint64()));
    if (value.IsDouble())
        return numberOf(value.GetDouble());
    return std::nullopt;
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
    out = n->toDouble();
    return true;
}

} // namespace Json
