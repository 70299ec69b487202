// A second start of the application, reduced to the hand-off: exits 3 when it is the first instance.
#include "platform/linux/UrlHandoff.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const auto code = Platform::handOffToRunningInstance(app.arguments());
    return code ? *code : 3;
}
