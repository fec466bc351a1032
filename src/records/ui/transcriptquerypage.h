#pragma once

#include "records/transcriptquery.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class Session;
class TranscriptPageModel;

// What the transcript query starts in other windows; the main window fills
// these in. A missing action leaves its command without effect.
struct TranscriptQueryActions
{
    std::function<void()> showEditor;           // shows the transcript editor (modes set in the session)
    std::function<bool()> editorShowing;        // the editor exists and is visible
    std::function<void(QWidget *)> showContent; // the content viewer of selectedTranscriptId, modal
    std::function<void()> showRecordings;       // the recordings list of selectedTranscriptNo
    std::function<void()> showBlankTranscript;
    std::function<void(const QString &)> openFolder; // the desktop's file browser
};

// 笔录查询: finds the user's transcripts, pages through them, and starts the
// further actions on one of them.
class TranscriptQueryPage : public QWidget
{
    Q_OBJECT
public:
    TranscriptQueryPage(Session &session, TranscriptQueryActions actions, QWidget *parent = nullptr);

    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    qint64 recordCount() const { return m_recordCount; }
    TranscriptPageModel *resultModel() const { return m_model; }
    void setActions(TranscriptQueryActions actions) { m_actions = std::move(actions); }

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
    void openEditor(const QString &mode);

    Session &m_session;
    TranscriptQueryActions m_actions;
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
