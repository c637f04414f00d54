/*
 * Names the application, installs the Qt translations, shows the main form and runs the event loop
 * until the program quits.
 */
#include "platform/qttranslations.h"
#include "window/form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Telvanor"));
    QApplication::setApplicationVersion(QStringLiteral("1.00"));
    installQtTranslations();
    Form1 form;
    form.show();
    return app.exec();
}
