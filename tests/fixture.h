#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The path of a test picture under tests/fixtures.
inline QString fixture(const QString &name)
{
    return QStringLiteral(FIXTURES_DIR "/") + name;
}

// A file's whole content; empty when it can't be read.
inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A test picture's content; a missing fixture is a broken checkout, not a failing case.
inline QByteArray fixtureBytes(const QString &name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}
