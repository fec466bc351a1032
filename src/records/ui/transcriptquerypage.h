#pragma once

#include "authoring/editorrequest.h"
#include "records/transcriptquery.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class Session;
class TranscriptPageModel;

// 笔录查询: finds the user's transcripts, pages through them, and starts the
// further actions on one of them. The windows those actions open are
// connected to its signals by whoever shows the page; an unconnected signal
// leaves its command without effect.
class TranscriptQueryPage : public QWidget
{
    Q_OBJECT
public:
    explicit TranscriptQueryPage(Session &session, QWidget *parent = nullptr);

    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    qint64 recordCount() const { return m_recordCount; }
    TranscriptPageModel *resultModel() const { return m_model; }
    // The transcript (thxx.id) of the row last clicked; empty when none.
    QString selectedTranscriptId() const { return m_selectedId; }

Q_SIGNALS:
    // "新建" (New, no transcript), "修改" (Correct) and "再次问话" (ReAsk).
    void editorRequested(const EditorRequest &request);
    // A double-click: the content viewer of the transcript, modal.
    void contentRequested(const QString &transcriptId);
    void recordingsRequested(const QString &transcriptId, const QString &transcriptNo);
    void blankTranscriptRequested();
    // The desktop's file browser on the folder.
    void folderRequested(const QString &folder);

public Q_SLOTS:
    void btnSearchClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void btnNewClick();
    void btnEditClick();
    void btnReAskClick();
    void btnDeleteClick();
    void btnRecordingsClick();
    void btnFirstClick();
    void btnPrevClick();
    void btnNextClick();
    void btnLastClick();
    void edtPageSizeChange();
    void grdCellClick(const QModelIndex &index);
    void grdDoubleClick(const QModelIndex &index);

private:
    void buildControls();
    void fillKinds();
    void runSearch();
    void updateNavigation();
    void showNumbers();
    bool hasSelection();
    void failAndClose(const QString &error);
    // The transcript editor is open (the query waits for it to close before
    // deleting or closing).
    static bool editorShowing();

    Session &m_session;
    QString m_selectedId;
    TranscriptPager m_pager;
    TranscriptPageModel *m_model = nullptr;
    int m_pageSize = 10;
    int m_pageCount = 0;
    int m_currentPage = 1;
    qint64 m_recordCount = 0;

    QLineEdit *m_edtAJMC = nullptr;
    QCheckBox *m_chkStart = nullptr;
    QDateEdit *m_dtStart = nullptr;
    QCheckBox *m_chkEnd = nullptr;
    QDateEdit *m_dtEnd = nullptr;
    QComboBox *m_cmbKind = nullptr;
    QLineEdit *m_edtName = nullptr;
    QComboBox *m_cmbSex = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_lblPage = nullptr;
    QLabel *m_lblPages = nullptr;
    QLabel *m_lblCount = nullptr;
    QLineEdit *m_edtPageSize = nullptr;
    QPushButton *m_btnFirst = nullptr;
    QPushButton *m_btnPrev = nullptr;
    QPushButton *m_btnNext = nullptr;
    QPushButton *m_btnLast = nullptr;
};
