#pragma once

#include "authoring/transcriptstore.h"
#include "core/transcript.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <gtest/gtest.h>

// Saves t into db as user at the time when, as the editor saves it (an update
// once t has a row), and gives it back with its row id and number. A failed
// save fails the calling test.
inline Transcript saveTranscriptAs(const QSqlDatabase &db, Transcript t, const QString &user, const QDateTime &when)
{
    TranscriptStore::SaveRequest req;
    req.transcript = t;
    req.update = !t.rowId.isEmpty();
    req.adminNo = QStringLiteral("110101");
    req.loginUserNo = user;
    req.now = when;
    const TranscriptStore::SaveOutcome out = TranscriptStore::save(db, req);
    EXPECT_TRUE(out.ok) << out.error.toStdString();
    t.rowId = out.id;
    t.number = out.transcriptNo;
    return t;
}
