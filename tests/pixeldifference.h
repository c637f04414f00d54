#pragma once

#include <QImage>
#include <QString>

// Where two pictures differ by more than tolerance in any channel, compared in the given
// 32-bit format; empty when they match. Pixels transparent in both match whatever their colour.
inline QString pixelDifference(const QImage &actual, const QImage &expected, int tolerance = 0,
                               QImage::Format space = QImage::Format_ARGB32)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1×%2, expected %3×%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    const QImage a = actual.convertToFormat(space);
    const QImage e = expected.convertToFormat(space);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rowE = reinterpret_cast<const QRgb *>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = rowA[x], q = rowE[x];
            if (qAlpha(p) == 0 && qAlpha(q) == 0)
                continue;
            if (qAbs(qRed(p) - qRed(q)) > tolerance || qAbs(qGreen(p) - qGreen(q)) > tolerance
                || qAbs(qBlue(p) - qBlue(q)) > tolerance || qAbs(qAlpha(p) - qAlpha(q)) > tolerance)
                return QStringLiteral("pixel %1,%2 is %3, expected %4")
                    .arg(x).arg(y).arg(p, 8, 16, QLatin1Char('0')).arg(q, 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}
