#pragma once

#include <QDialog>

class QStandardItemModel;
class QTableView;
class Session;

// Form TfrmLYLX_CX (录音录像文件)
// The recordings of one transcript: start, end and file of each, played with
// the desktop's player on a double-click or Enter, and the commands that
// burn them to a disc with an external program. One window at most, not
// modal; opening it again shows the recordings of the transcript asked for.
class RecordingListWindow : public QDialog
{
    Q_OBJECT
public:
    // Shows the window for the transcript number, creating it when there is
    // none. A database failure is reported and the window closed: the answer
    // is then nullptr.
    static RecordingListWindow *open(Session &session, const QString &transcriptNo, QWidget *parent = nullptr);
    static RecordingListWindow *instance();

    ~RecordingListWindow() override;

    QString transcriptNo() const { return m_transcriptNo; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void burnDisc();
    void browseFolder();
    void openBurnSettings();
    void playRow(int row);

private:
    RecordingListWindow(Session &session, QWidget *parent);
    // Loads the rows of the transcript; false (with the reason) on a database failure.
    bool load(const QString &transcriptNo, QString *error);

    Session &m_session;
    QString m_transcriptNo;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
};
