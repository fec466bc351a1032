#pragma once

#include "authoring/editorrequest.h"
#include "authoring/transcriptstore.h"
#include "records/transcriptquery.h"

#include <QWidget>

#include <optional>

class EditorHost;
class QHBoxLayout;
class QLabel;
struct Transcript;
class QLineEdit;
class QPushButton;
class QTableView;
class Session;
class TranscriptPageModel;
class TranscriptSearchBox;

// Form TfrmBLCX (笔录查询)
// 笔录查询: finds the user's transcripts, pages through them, and starts the
// further actions on one of them. "新建", "修改" and "再次问话" open the
// program's editor; the windows of the other actions are connected to its
// signals by whoever shows the page; an unconnected signal leaves its command
// without effect.
class TranscriptQueryPage : public QWidget
{
    Q_OBJECT
public:
    TranscriptQueryPage(Session &session, EditorHost &editors, QWidget *parent = nullptr);

    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    qint64 recordCount() const { return m_recordCount; }
    TranscriptPageModel *resultModel() const { return m_model; }
    // The transcript (thxx.id) of the row last clicked; empty when none.
    QString selectedTranscriptId() const { return m_selectedId; }

Q_SIGNALS:
    // A double-click: the content viewer of the transcript, modal.
    void contentRequested(const QString &transcriptId);
    void recordingsRequested(const QString &transcriptId, const QString &transcriptNo);
    void blankTranscriptRequested();
    // The desktop's file browser on the folder.
    void folderRequested(const QString &folder);

public Q_SLOTS:
    void search();

protected:
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void newTranscript();
    void correctTranscript();
    void reAsk();
    void deleteTranscript();
    void showRecordings();
    // 历史版本: the kept versions of the chosen transcript (TranscriptHistoryDialog).
    void showHistory();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void pageSizeEdited();
    void selectRow(const QModelIndex &index);
    void openContent(const QModelIndex &index);
    // The exchange commands (transcriptquerypage_exchange.cpp).
    void exportWord();
    void exportTransferFile();
    void exportXml();
    void exportJson();
    void importTransferFile();

private:
    void buildControls();
    QHBoxLayout *buildCommands();
    void buildGrid();
    QHBoxLayout *buildPager();
    void runSearch();
    void updateNavigation();
    void showNumbers();
    int selectedRow() const;
    bool hasSelection();
    void failAndClose(const QString &error);
    void addExchangeCommands(QHBoxLayout *commands);
    // The current row read again for an export, after the checks of the
    // exchange commands; nullopt when the command stops (with its message).
    // needSelection false: any row of the grid will do, the selected one first.
    std::optional<Transcript> rowForExport(bool needSelection, TranscriptStore::TextValues texts);
    QString exportFolder() const;
    // Writes a record file (xml, json or bl) of the current row.
    void exportRecord(int format, const QString &caption, const QString &extension, const QString &filter,
                      int busyMilliseconds);
    // "正在导出，请稍后..." over the grid, hidden again after the time.
    void showBusy(int milliseconds);
    // The transcript editor is open (the query waits for it to close before
    // deleting or closing).
    bool editorShowing() const;

    Session &m_session;
    EditorHost &m_editors;
    QString m_selectedId;
    TranscriptPager m_pager;
    TranscriptPageModel *m_model = nullptr;
    int m_pageSize = 10;
    int m_pageCount = 0;
    int m_currentPage = 1;
    qint64 m_recordCount = 0;

    TranscriptSearchBox *m_searchBox = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_busyLabel = nullptr;
    QLabel *m_resultLabel = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_pageCountLabel = nullptr;
    QLabel *m_recordCountLabel = nullptr;
    QLineEdit *m_pageSizeEdit = nullptr;
    QPushButton *m_firstPageButton = nullptr;
    QPushButton *m_previousPageButton = nullptr;
    QPushButton *m_nextPageButton = nullptr;
    QPushButton *m_lastPageButton = nullptr;
};
