#pragma once

#include <QString>
#include <exception>

class QIODevice;

// A failed operation of the platform layer: a number the commands can test and a text
// that says why, with the operating system's own words where it refused.
class RuntimeError : public std::exception
{
public:
    // The numbers follow the classic BASIC numbering that users of such tools know.
    enum Number : int {
        OutOfMemory = 7,
        FileNotFound = 53,
        DiskFull = 61,
        PermissionDenied = 70,
        PathFileAccessError = 75,
        PathNotFound = 76,
        InvalidPicture = 481,
        DialogCancelled = 32755,
    };

    RuntimeError(int number, QString text);

    // For a system call that failed with errno `error`: the number that fits the reason,
    // and a text made of `what` and the system's own words.
    static RuntimeError fromErrno(int error, const QString &what);
    // For a failed operation on device, with errno `error` as it was right after it: the
    // system's reason where there is one, else the device's own account.
    static RuntimeError fromDevice(const QIODevice &device, int error, const QString &what);

    int number() const noexcept { return m_number; }
    QString text() const { return m_text; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_text;
    QByteArray m_what;
};
