/*
 * Runs FcInit() on a thread started by the constructor and joined in wait() or the destructor.
 */
#include "platform/linux/FontConfigReader.h"

#include <fontconfig/fontconfig.h>

namespace Platform {

FontConfigReader::FontConfigReader() : m_thread([] { FcInit(); }) {}

FontConfigReader::~FontConfigReader() { wait(); }

void FontConfigReader::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace Platform
