#include "testhome.h"

#include "core/clock.h"
#include "core/programfolder.h"
#include "core/ui/filedialogs.h"
#include "core/utilities.h"

#include <QDir>

QString shippedDataDir()
{
    return QStringLiteral(QINDRAL_DIST_DIR);
}

void TestHome::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_home = m_dir.path();
    const auto seeded = ProgramFolder::seed(m_home, shippedDataDir());
    ASSERT_TRUE(seeded.failed.isEmpty());
    m_sinkGuard = std::make_unique<ScopedMessageSink>(&m_messages);
    FileDialogs::clearAnswers();
    Clock::reset();
    setFixedLocalIpAddress({});
    restart();
}

void TestHome::TearDown()
{
    m_session.reset();
    m_sinkGuard.reset();
    FileDialogs::clearAnswers();
    Clock::reset();
    setFixedLocalIpAddress({});
}

QString TestHome::path(const QString &relative) const
{
    return QDir(m_home).filePath(relative);
}

Session &TestHome::restart()
{
    m_session.reset();
    m_session = std::make_unique<Session>(m_home, path(QStringLiteral("qindral.ini")));
    return *m_session;
}
