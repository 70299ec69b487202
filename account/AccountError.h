#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace Account {

// Everything the account package throws derives from this: a sentence that can be shown as is.
// No token, password, code or verifier ever goes into it.
class Failure : public std::exception {
public:
    explicit Failure(QString description) : m_description(std::move(description)),
        m_what(m_description.toUtf8()) {}
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};

// An unsuccessful reply of the server: the user-facing message and the server's code when it sent
// one as text (for the REST interface the SQLSTATE, such as "23505").
class AccountError : public Failure {
public:
    explicit AccountError(QString message, std::optional<QString> code = std::nullopt)
        : Failure(message), m_message(std::move(message)), code(std::move(code)) {}
    const QString &message() const { return m_message; }
    // The description is the message alone, never the code.
    const QString &errorDescription() const { return m_message; }

private:
    QString m_message;

public:
    std::optional<QString> code;
    // The HTTP status of the reply it stands for; 0 when it was made here.
    int status = 0;
};

// The exchange failed without any HTTP response: no connection, a timeout, a cancellation.
class TransportError : public Failure {
public:
    enum class Kind { Unreachable, TimedOut, Cancelled, Secure, TooLarge, Other };
    TransportError(Kind kind, QString description) : Failure(std::move(description)), kind(kind) {}
    Kind kind;
};

// A successful reply whose body does not have the expected shape.
class DecodingError : public Failure {
public:
    using Failure::Failure;
};

// A file that could not be written (the sealed session file).
class FileError : public Failure {
public:
    using Failure::Failure;
};

} // namespace Account
