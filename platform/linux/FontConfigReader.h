#pragma once

#include <thread>

namespace Platform {

// Reads the system's font configuration (a few milliseconds of parsing its files) on a thread of
// its own while the start waits for the session bus, so that the first text laid out does not
// wait for it: Qt then finds the configuration read. Were Qt to ask before the thread is done,
// both would read it and one copy be kept.
class FontConfigReader {
public:
    FontConfigReader();
    // Joins the thread.
    ~FontConfigReader();
    // Returns once the configuration is read.
    void wait();

    FontConfigReader(const FontConfigReader &) = delete;
    FontConfigReader &operator=(const FontConfigReader &) = delete;

private:
    std::thread m_thread;
};

} // namespace Platform
