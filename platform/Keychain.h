#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace Platform {

enum class KeychainStatus {
    Success,
    ItemNotFound, // no item with that service and account
    DuplicateItem, // add found an item already there
    Failure, // no keychain service, locked, denied, or any other error
};

struct KeychainRead {
    KeychainStatus status = KeychainStatus::Failure;
    QByteArray data; // set on success only
};

// Generic-password items, each named by a service and an account.
// Secrets are never written anywhere else when the keychain cannot be reached.
class Keychain {
public:
    virtual ~Keychain() = default;
    virtual QCoro::Task<KeychainRead> read(QString service, QString account) = 0;
    // Replaces the data of an existing item; ItemNotFound when there is none.
    virtual QCoro::Task<KeychainStatus> update(QString service, QString account, QByteArray data) = 0;
    // Adds a new item; DuplicateItem when one exists.
    virtual QCoro::Task<KeychainStatus> add(QString service, QString account, QByteArray data) = 0;
    virtual QCoro::Task<KeychainStatus> remove(QString service, QString account) = 0;
};

// Whether this machine holds keys in dedicated hardware (a secure enclave).
class HardwareKey {
public:
    virtual ~HardwareKey() = default;
    virtual bool isAvailable() const = 0;
};

} // namespace Platform
