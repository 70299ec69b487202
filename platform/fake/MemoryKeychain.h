/*
 * Imitates a keychain with a map keyed by service and account, and a hardware key with a plain
 * flag. Each keychain operation counts the call, then checks available, then uses the map, and
 * awaits nothing on the way.
 */
#pragma once

#include "platform/Keychain.h"

#include <QMap>
#include <QPair>

namespace Platform {

// Keychain items in a map. With `available` false every call fails, as without a keychain service.
class MemoryKeychain final : public Keychain {
public:
    QCoro::Task<KeychainRead> read(QString service, QString account) override
    {
        // Counted before the check, so calls that fail for want of a keychain are included.
        ++calls;
        if (!available)
            co_return KeychainRead{KeychainStatus::Failure, {}};
        const auto it = items.constFind({service, account});
        if (it == items.cend())
            co_return KeychainRead{KeychainStatus::ItemNotFound, {}};
        co_return KeychainRead{KeychainStatus::Success, *it};
    }
    QCoro::Task<KeychainStatus> update(QString service, QString account, QByteArray data) override
    {
        ++calls;
        if (!available)
            co_return KeychainStatus::Failure;
        const auto it = items.find({service, account});
        if (it == items.end())
            co_return KeychainStatus::ItemNotFound;
        *it = data;
        co_return KeychainStatus::Success;
    }
    QCoro::Task<KeychainStatus> add(QString service, QString account, QByteArray data) override
    {
        ++calls;
        if (!available)
            co_return KeychainStatus::Failure;
        // An existing item keeps its data here, while update() refuses to create one, so a caller
        // that must store either way has to handle both answers.
        if (items.contains({service, account}))
            co_return KeychainStatus::DuplicateItem;
        items.insert({service, account}, data);
        co_return KeychainStatus::Success;
    }
    QCoro::Task<KeychainStatus> remove(QString service, QString account) override
    {
        ++calls;
        if (!available)
            co_return KeychainStatus::Failure;
        // The map reports how many items it removed, 0 or 1, so removing the same pair twice gives
        // Success and then ItemNotFound.
        co_return items.remove({service, account}) > 0 ? KeychainStatus::Success : KeychainStatus::ItemNotFound;
    }

    bool available = true;
    int calls = 0;
    QMap<QPair<QString, QString>, QByteArray> items; // (service, account) -> data
};

class FakeHardwareKey final : public HardwareKey {
public:
    bool isAvailable() const override { return available; }
    // Starts false, unlike the keychain's flag, so a test has to switch it on.
    bool available = false;
};

} // namespace Platform
