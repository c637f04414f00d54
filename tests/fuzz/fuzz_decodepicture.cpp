// libFuzzer entry: any bytes go through the decoding behind LoadPicture, and whatever picture
// comes out goes through the writer behind SavePicture. A refusal is a RuntimeError; anything
// else (a crash, a sanitizer report, an exception of another kind) is a fault.
#include "platform/picturereader.h"
#include "platform/picturewriter.h"
#include "platform/runtimeerror.h"

#include <QCoreApplication>
#include <QIODevice>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// Takes whatever is written and keeps none of it: a small input may describe a picture of
// hundreds of megabytes, and holding its file too would only measure the allocator.
class Discard : public QIODevice
{
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override { return size; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Image format plugins are found as in the program.
    static QCoreApplication app(*argc, *argv);
    // Qt's readers warn about every broken input; at fuzzing rates that hides libFuzzer's own
    // output. Only what comes just before an abort is kept.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Not copied: a read past the input's end then lands outside libFuzzer's exactly sized buffer.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const Picture picture = decodePicture(bytes);
        Discard out;
        out.open(QIODevice::WriteOnly);
        encodePicture(picture, out);
    } catch (const RuntimeError &) {
    }
    return 0;
}
