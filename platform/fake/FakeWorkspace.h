/*
 * Answers from fields the test sets and keeps a record of what was asked.
 */
#pragma once

#include "platform/Workspace.h"

#include <QStringList>

namespace Platform {

// The frontmost application is whatever the test sets; lookups are counted, quit requests recorded.
class FakeWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() override
    {
        ++lookups;
        return front;
    }
    bool requestQuit(const QString &bundleIdentifier) override
    {
        quitRequests.append(bundleIdentifier);
        // The request is recorded even when the answer is false. True needs a front application
        // with this very identifier, and front stays as it was afterwards.
        return front && front->bundleIdentifier == bundleIdentifier;
    }
    QString countingNote() override { return note; }
    void setFront(std::optional<QString> id, std::optional<QString> name = std::nullopt)
    {
        front = RunningApplication{std::move(id), std::move(name)};
    }

    std::optional<RunningApplication> front;
    int lookups = 0;
    QStringList quitRequests;
    QString note;
};

} // namespace Platform
