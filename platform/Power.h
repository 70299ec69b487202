#pragma once

#include <QString>

#include <memory>

namespace Platform {

// Held while an activity runs; dropping it ends the activity.
class ActivityToken {
public:
    virtual ~ActivityToken() = default;
};

// Power management: display sleep and the process's own activity.
class Power {
public:
    virtual ~Power() = default;
    // Whether some process keeps the display awake (a video, a presentation).
    // Never blocks: the answer may be up to a few seconds old (older at the first question after
    // a quiet spell); false when it cannot be known.
    virtual bool displaySleepPrevented() = 0;
    // Tells the system the process is doing user-visible work that must not be throttled
    // (idle system sleep stays allowed).
    virtual std::unique_ptr<ActivityToken> beginActivity(const QString &reason) = 0;
};

} // namespace Platform
