/*
 * Builds RuntimeErrors. The constructor fixes the what() text, and the factories turn an errno
 * value, or a device's error string when errno is 0, into a number and a text.
 */
#include "runtimeerror.h"

#include <QIODevice>

#include <cerrno>
#include <cstring>

// The what() text is "number: text" in UTF-8; for example, 53 and "x" give "53: x".
RuntimeError::RuntimeError(int number, QString text)
    : m_number(number), m_text(std::move(text)),
      m_what(QStringLiteral("%1: %2").arg(number).arg(m_text).toUtf8())
{
}

// Any errno not listed, 0 included, becomes PathFileAccessError.
static int numberForErrno(int error)
{
    switch (error) {
    case ENOENT:
        return RuntimeError::FileNotFound;
    case ENOTDIR:
        return RuntimeError::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return RuntimeError::PermissionDenied;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return RuntimeError::DiskFull;
    case ENOMEM:
        return RuntimeError::OutOfMemory;
    default:
        return RuntimeError::PathFileAccessError;
    }
}

RuntimeError RuntimeError::fromErrno(int error, const QString &what)
{
    // strerror answers in the locale's encoding, hence fromLocal8Bit.
    const QString reason = error ? QString::fromLocal8Bit(std::strerror(error))
                                 : QStringLiteral("unknown reason");
    return RuntimeError(numberForErrno(error), QStringLiteral("%1: %2").arg(what, reason));
}

RuntimeError RuntimeError::fromDevice(const QIODevice &device, int error, const QString &what)
{
    // With errno 0 there is no system reason, so the device's errorString is the only account.
    if (error)
        return fromErrno(error, what);
    return RuntimeError(PathFileAccessError, QStringLiteral("%1: %2").arg(what, device.errorString()));
}
