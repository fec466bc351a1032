#include "core/ui/application.h"

#include "core/ui/interfacefont.h"
#include "core/ui/labelbuddies.h"
#include "core/ui/messageboxsink.h"
#include "core/ui/wheelneedsfocus.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void setUpApplication(QApplication &app)
{
    // No display name: the desktop would append it to every window's and
    // message box's caption, which are to read exactly as they are set.
    QApplication::setApplicationName(QStringLiteral("Qindral"));
    // Lets the desktop match the windows with the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.qindral.Qindral"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char16_t *name : {u"qtbase_zh_CN", u"qt_zh_CN", u"qtmultimedia_zh_CN"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QString::fromUtf16(name), dir))
            QApplication::installTranslator(translator);
        else
            delete translator;
    }
    installInterfaceFont();
    installWheelNeedsFocus(app);
    installLabelBuddies(app);
    static MessageBoxSink sink;
    setMessageSink(&sink);
}
