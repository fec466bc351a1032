#pragma once

#include <QDialog>

class QStandardItemModel;
class QTableView;
class Session;

// Form TfrmLYLX_CX (录音录像文件)
// The recordings of one transcript: start, end and file of each, played with
// the desktop's player on a double-click or Enter, and the commands that
// burn them to a disc with an external program. Not modal; the program keeps
// one at most and shows the recordings of the transcript asked for in it.
class RecordingListWindow : public QDialog
{
    Q_OBJECT
public:
    RecordingListWindow(Session &session, QWidget *parent = nullptr);
    ~RecordingListWindow() override;

    // Loads the recordings of the transcript number and puts the focus on
    // its rows. A database failure is reported: false, and the window is
    // then not to be shown.
    bool showTranscript(const QString &transcriptNo);

    QString transcriptNo() const { return m_transcriptNo; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void burnDisc();
    void browseFolder();
    void openBurnSettings();
    void playRow(int row);

private:
    // Loads the rows of the transcript; false (with the reason) on a database failure.
    bool load(const QString &transcriptNo, QString *error);

    Session &m_session;
    QString m_transcriptNo;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
};
