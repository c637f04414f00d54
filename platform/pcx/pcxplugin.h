/*
 * Declares the Qt image plugin that provides PCX reading, with its metadata taken from pcx.json.
 */
#pragma once

#include <QImageIOPlugin>

class PcxPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "pcx.json")
public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format = QByteArray()) const override;
};
