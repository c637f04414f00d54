// Reads IN with LoadPicture and writes OUT with SavePicture: the program's whole file path
// without a window, so that its speed and peak memory can be measured against other tools.
#include "platform/picturefiles.h"
#include "platform/runtimeerror.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Finds the image format plugins the way the program does.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: resave IN OUT\n");
        return 2;
    }
    try {
        SavePicture(LoadPicture(args.at(1)), args.at(2));
    } catch (const RuntimeError &error) {
        std::fprintf(stderr, "resave: %s\n", error.what());
        return 1;
    }
    return 0;
}
