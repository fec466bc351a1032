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

// Path of the source tree's shipped data folder.
QString shippedDataDir();
