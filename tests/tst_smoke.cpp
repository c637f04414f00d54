/*
 * Builds the main window once, to catch setup failures, and checks its title.
 */
#include "window/form1.h"

#include <QTest>

class TestSmoke : public QObject
{
    Q_OBJECT
private slots:
    void windowBuilds()
    {
        Form1 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Telvanor"));
    }
};

QTEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
