#include "core/messages.h"
#include "core/ui/application.h"

#include <QApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// The desktop appends the application's display name to every caption
// ("提示 — Qindral"); the program sets none, so that a message box's caption
// is the one it was given.
TEST(Application, SetsNoDisplayNameThatCaptionsWouldCarry)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const QString name = QCoreApplication::applicationName();
    const QList<QTranslator *> translators = app->findChildren<QTranslator *>();
    {
        ScopedMessageSink keep(messageSink());
        setUpApplication(*app);
    }
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Qindral"));
    // Without a display name of its own the display name follows the name.
    QCoreApplication::setApplicationName(QStringLiteral("other"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("other"));

    QCoreApplication::setApplicationName(name);
    for (QTranslator *t : app->findChildren<QTranslator *>())
        if (!translators.contains(t))
            delete t;
    QLocale::setDefault(QLocale::system());
}

} // namespace
