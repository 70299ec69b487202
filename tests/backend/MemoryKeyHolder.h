#pragma once

#include "account/Crypto.h"
#include "account/SessionFile.h"

#include <map>

namespace StandIn {

// A software key holder for tests: its keys live in this object's memory only, so a file sealed
// with one holder reads as absent through any other ("another computer").
class MemoryKeyHolder final : public Account::KeyHolder {
public:
    std::optional<NewKey> makeKey() override
    {
        if (refuse)
            return std::nullopt;
        auto key = Account::Crypto::P256Key::generate();
        if (!key)
            return std::nullopt;
        const QByteArray blob = Account::Crypto::randomBytes(32);
        const QByteArray publicRaw = key->publicRaw();
        m_keys.emplace(blob, std::move(*key));
        return NewKey{blob, publicRaw};
    }

    std::optional<QByteArray> agree(const QByteArray &blob, const QByteArray &peerRaw) override
    {
        const auto it = m_keys.find(blob);
        if (it == m_keys.end())
            return std::nullopt;
        return it->second.agree(peerRaw);
    }

    int keyCount() const { return int(m_keys.size()); }
    bool refuse = false; // makeKey() fails, like a key store that cannot make keys

private:
    std::map<QByteArray, Account::Crypto::P256Key> m_keys;
};

} // namespace StandIn
