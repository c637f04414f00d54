// libFuzzer entry: any bytes go through the decoding behind LoadPicture, and whatever picture
// comes out goes through the writer behind SavePicture. A refusal is a RuntimeError; anything
// else (a crash, a sanitizer report, an exception of another kind) is a fault.
#include "platform/picturereader.h"
#include "platform/picturewriter.h"
#include "platform/runtimeerror.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Image format plugins are found as in the program.
    static QCoreApplication app(*argc, *argv);
    // Qt's readers warn about every broken input; at fuzzing rates that hides libFuzzer's own output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Not copied: a read past the input's end then lands outside libFuzzer's exactly sized buffer.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const Picture picture = decodePicture(bytes);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        encodePicture(picture, out);
    } catch (const RuntimeError &) {
    }
    return 0;
}
