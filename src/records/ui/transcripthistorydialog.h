#pragma once

#include "authoring/transcripthistory.h"

#include <QDialog>

class EditorHost;
class QLabel;
class QPushButton;
class QTableWidget;
class QTextEdit;
class Session;

// Form TfrmBLLS (历史版本)
// The kept versions of one transcript: the list (version, time, user, the
// fields changed), opened on the newest; the chosen version beside the
// current one (the particulars that differ, the body as a line difference
// with the removed lines struck through and the added ones marked, or a note
// that either is the same); "打印此版本" previews and
// prints it, marked as a kept version in the foot of every page;
// "恢复为此版本" makes the chosen version the newest one. Shows nothing of a transcript that the
// logged-in user may not see.
class TranscriptHistoryDialog : public QDialog
{
    Q_OBJECT
public:
    TranscriptHistoryDialog(Session &session, EditorHost &editors, const QString &transcriptId,
                            QWidget *parent = nullptr);

    // The versions listed, oldest first.
    const QList<TranscriptHistory::Version> &versions() const { return m_versions; }
    // Reads the versions again; false with the reason shown when the database fails.
    bool reload();

Q_SIGNALS:
    // The transcript was restored to an earlier version.
    void restored(const QString &transcriptId);

private Q_SLOTS:
    void showChosen();
    void restoreChosen();
    void printChosen();

private:
    void buildControls();
    int chosenRow() const;
    void showParticulars(const Transcript &before, const Transcript &after);
    void showBody(const Transcript &before, const Transcript &after);

    Session &m_session;
    EditorHost &m_editors;
    QString m_transcriptId;
    QList<TranscriptHistory::Version> m_versions;
    QLabel *m_currentLabel = nullptr;
    QTableWidget *m_versionGrid = nullptr;
    QTableWidget *m_fieldGrid = nullptr;
    QTextEdit *m_body = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QPushButton *m_printButton = nullptr;
};
