/*
 * Plugin entry for PCX. capabilities claims reading for an explicit "pcx" format, or, when no
 * format is named, for an open, readable device whose header parses. create returns a PcxHandler
 * bound to the device.
 */
#include "pcxplugin.h"

#include "pcxhandler.h"

QImageIOPlugin::Capabilities PcxPlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    if (format == "pcx")
        return CanRead;
    if (!format.isEmpty() || !device || !device->isOpen())
        return {};
    return device->isReadable() && PcxHandler::canRead(device) ? CanRead : Capabilities();
}

QImageIOHandler *PcxPlugin::create(QIODevice *device, const QByteArray &format) const
{
    auto *handler = new PcxHandler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArray("pcx") : format);
    return handler;
}
