#pragma once

#include "platform/Keychain.h"

namespace Platform {

// Generic-password items in the desktop's Secret Service (GNOME Keyring, KWallet) through
// QtKeychain. Without a reachable service every call fails; nothing is ever kept in a plain file.
class SecretKeychain final : public Keychain {
public:
    QCoro::Task<KeychainRead> read(QString service, QString account) override;
    QCoro::Task<KeychainStatus> update(QString service, QString account, QByteArray data) override;
    QCoro::Task<KeychainStatus> add(QString service, QString account, QByteArray data) override;
    QCoro::Task<KeychainStatus> remove(QString service, QString account) override;

private:
    QCoro::Task<KeychainStatus> write(QString service, QString account, QByteArray data);
};

// No secure enclave on Linux.
class NoHardwareKey final : public HardwareKey {
public:
    bool isAvailable() const override { return false; }
};

} // namespace Platform
