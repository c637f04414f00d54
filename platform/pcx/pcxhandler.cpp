#include "pcxhandler.h"

bool PcxHandler::canRead() const
{
    return canRead(device());
}

bool PcxHandler::read(QImage *)
{
    return false;
}

bool PcxHandler::canRead(QIODevice *device)
{
    return device && device->peek(1) == QByteArray(1, '\x0a');
}
