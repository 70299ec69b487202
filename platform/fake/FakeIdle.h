#pragma once

#include "platform/InputIdle.h"
#include "platform/Power.h"

namespace Platform {

// The idle time the test sets; questions are counted.
class FakeIdle final : public InputIdle {
public:
    double secondsSinceLastInput() override
    {
        ++queries;
        return seconds;
    }
    double seconds = 0;
    int queries = 0;
};

// Display sleep as the test sets it; activities are counted while held.
class FakePower final : public Power {
public:
    bool displaySleepPrevented() override
    {
        ++queries;
        return displayKeptAwake;
    }
    std::unique_ptr<ActivityToken> beginActivity(const QString &reason) override
    {
        lastReason = reason;
        ++begun;
        return std::make_unique<Token>(this);
    }

    bool displayKeptAwake = false;
    int queries = 0;
    int begun = 0;
    int active = 0;
    QString lastReason;

private:
    struct Token final : ActivityToken {
        explicit Token(FakePower *p) : power(p) { ++power->active; }
        ~Token() override { --power->active; }
        FakePower *power;
    };
};

} // namespace Platform
