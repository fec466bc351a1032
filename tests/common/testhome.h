#pragma once

#include "core/messages.h"
#include "core/session.h"
#include "qtprinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A fresh temporary program folder seeded with the shipped data, a session
// state on it, recorded messages and the system clock. Tests that need it
// derive their fixture from TestHome.
class TestHome : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Path of a file in the program folder.
    QString path(const QString &relative) const;
    // Re-creates the session state (as a new start of the program would).
    Session &restart();

    QTemporaryDir m_dir;
    QString m_home;
    RecordingMessageSink m_messages;
    std::unique_ptr<ScopedMessageSink> m_sinkGuard;
    std::unique_ptr<Session> m_session;
};

// A TestHome whose program database is open (created on a first start), as
// after the program's start. A fixture that needs more calls
// ASSERT_NO_FATAL_FAILURE(DatabaseTestHome::SetUp()) first.
class DatabaseTestHome : public TestHome
{
protected:
    void SetUp() override;
};

// Path of the source tree's shipped data folder.
QString shippedDataDir();
