#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstring>

// Writing JSON text straight from the program's own values, without a QJsonDocument. The text is
// the one QJsonDocument::toJson(Compact) gives for the same values, byte for byte, so files keep
// their exact form, but for one mend: a string that opens with U+FEFF (which QJsonDocument would
// read back without it) starts with the escape "\ufeff". The callers write keys in the order
// QJsonObject sorts them (UTF-16 order).
namespace Json {

// Appends to a QByteArray through a plain pointer: the array grows in large steps and takes its
// final size when the Text goes.
class Text {
public:
    explicit Text(QByteArray &out) : m_out(out), m_used(out.size()) {}
    ~Text() { m_out.resize(m_used); }
    Text(const Text &) = delete;
    Text &operator=(const Text &) = delete;

    // Text that needs no escaping: punctuation and ASCII keys.
    template <qsizetype N>
    void raw(const char (&text)[N])
    {
        raw(text, N - 1);
    }
    void raw(const char *text, qsizetype n)
    {
        std::memcpy(room(n), text, size_t(n));
        m_used += n;
    }
    void raw(char c)
    {
        *room(1) = c;
        ++m_used;
    }
    // A string: quotes, backslashes and control characters escaped (lower-case hex), everything
    // else as UTF-8; a lone UTF-16 surrogate, and U+FEFF as the first character, are kept as
    // escapes, so they read back the same.
    void string(QStringView text);
    void integer(qint64 n);
    void boolean(bool b) { b ? raw("true") : raw("false"); }
    // A double as QJsonDocument writes it: a whole number of at most 2^53 as an integer, any
    // other as the shortest text that reads back as the same double. Finite values only.
    void number(double d);
    // The shortest text that reads back as the same double (std::to_chars). Finite values only.
    void shortest(double d);

    // The size of the array when this Text goes.
    qsizetype size() const { return m_used; }

private:
    char *room(qsizetype n)
    {
        if (m_used + n > m_out.size())
            grow(n);
        return m_out.data() + m_used;
    }
    void grow(qsizetype n);

    QByteArray &m_out;
    qsizetype m_used;
};

} // namespace Json
