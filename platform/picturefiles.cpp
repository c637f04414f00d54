#include "picturefiles.h"

#include "picturereader.h"
#include "picturewriter.h"
#include "runtimeerror.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void refuseNonFile(const QString &path, mode_t mode)
{
    const QString kind = S_ISDIR(mode)                    ? QStringLiteral("a folder")
                       : S_ISFIFO(mode)                   ? QStringLiteral("a FIFO")
                       : S_ISCHR(mode) || S_ISBLK(mode)   ? QStringLiteral("a device")
                       : S_ISSOCK(mode)                   ? QStringLiteral("a socket")
                                                          : QStringLiteral("something else");
    throw RuntimeError(RuntimeError::PathFileAccessError,
                       QStringLiteral("%1: is %2, not a file").arg(path, kind));
}

[[noreturn]] void refuseWithErrno(const QString &path)
{
    throw RuntimeError::fromErrno(errno, path);
}

// A save over a symbolic link writes the file it leads to and keeps the link.
QString followLinks(const QString &path)
{
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
    }
    errno = ELOOP;
    refuseWithErrno(path);
}

void checkFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    struct stat info;
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0) {
        const RuntimeError reason = RuntimeError::fromErrno(errno, folder);
        throw RuntimeError(RuntimeError::PathNotFound, reason.text());
    }
    if (!S_ISDIR(info.st_mode)) {
        const RuntimeError reason = RuntimeError::fromErrno(ENOTDIR, folder);
        throw RuntimeError(RuntimeError::PathNotFound, reason.text());
    }
}

// The new file replaces the old one under the same owner and mode. Only root can hand a
// file to another owner; anyone else's new file is simply theirs, as with any editor.
void keepOwnerAndMode(int handle, const struct stat &old, const QString &path)
{
    if (::fchmod(handle, old.st_mode & 07777) != 0)
        refuseWithErrno(path);
    if (::geteuid() == 0 && ::fchown(handle, old.st_uid, old.st_gid) != 0)
        refuseWithErrno(path);
}

// Errors from reading or writing the content name the file they are about.
template <typename Step>
auto naming(const QString &path, Step step)
{
    try {
        return step();
    } catch (const RuntimeError &error) {
        throw RuntimeError(error.number(), QStringLiteral("%1: %2").arg(path, error.text()));
    }
}


} // namespace

Picture LoadPicture(const QString &path)
{
    if (path.isEmpty())
        throw RuntimeError(RuntimeError::FileNotFound, QStringLiteral("No file name was given"));
    const QByteArray name = QFile::encodeName(path);
    // Look before opening: opening a device or a FIFO can block or have effects of its own.
    struct stat info;
    if (::stat(name.constData(), &info) != 0)
        refuseWithErrno(path);
    if (!S_ISREG(info.st_mode))
        refuseNonFile(path, info.st_mode);
    // Non-blocking, in case a FIFO took the file's place since the look.
    const int handle = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        refuseWithErrno(path);
    QFile file;
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        throw RuntimeError(RuntimeError::PathFileAccessError,
                           QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    if (::fstat(handle, &info) != 0)
        refuseWithErrno(path);
    if (!S_ISREG(info.st_mode))
        refuseNonFile(path, info.st_mode);
    return naming(path, [&] { return decodePicture(file); });
}

void SavePicture(const Picture &picture, const QString &path)
{
    if (path.isEmpty())
        throw RuntimeError(RuntimeError::PathFileAccessError, QStringLiteral("No file name was given"));
    if (picture.isNull())
        throw RuntimeError(RuntimeError::InvalidPicture, QStringLiteral("There is no picture to write"));
    const QString target = followLinks(path);
    const QByteArray name = QFile::encodeName(target);
    struct stat old;
    const bool replacing = ::stat(name.constData(), &old) == 0;
    if (replacing) {
        if (!S_ISREG(old.st_mode))
            refuseNonFile(path, old.st_mode);
        // The replacement is a rename in the folder, which would get past a read-only file.
        if (::access(name.constData(), W_OK) != 0)
            refuseWithErrno(path);
    } else if (errno == ENOENT) {
        checkFolderOf(target);
    } else {
        refuseWithErrno(path);
    }

    // The picture goes to a temporary file beside the target, which replaces the target
    // only when complete; on any failure the temporary file is removed and the target kept.
    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw RuntimeError::fromDevice(file, errno, path);
    if (replacing)
        keepOwnerAndMode(file.handle(), old, path);
    naming(path, [&] { encodePicture(picture, file); });
    errno = 0;
    if (!file.commit())
        throw RuntimeError::fromDevice(file, errno, path);
}
