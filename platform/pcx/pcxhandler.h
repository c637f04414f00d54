#pragma once

#include <QImageIOHandler>

// Reads ZSoft PCX pictures; it cannot write them.
class PcxHandler : public QImageIOHandler
{
public:
    bool canRead() const override;
    bool read(QImage *image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

    // Looks at the header without consuming it.
    static bool canRead(QIODevice *device);

private:
    bool decode(QIODevice *source, QImage *image) const;
};
