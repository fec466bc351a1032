#pragma once

#include "library/librarysearch.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>

class Session;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class SearchResultPane;

// Forms TfrmFLCXV (法律法规条文查询, docked), TfrmFLCXVS (法律法规条文查询, from
// the transcript editor) and TfrmLACXV (类案指导): the search over the law or
// the case guidance library. The category tree on the left, the search
// conditions above, the results (one tab per entry holding the text) on the
// right. The search runs on a worker thread; its results are collected there
// and taken in by a timer in batches of a few milliseconds' work, so that the
// window keeps taking input while thousands of results come in.
class LibrarySearchWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Laws, LawsOnTop, CaseGuidance };

    LibrarySearchWindow(Session &session, Kind kind, QWidget *parent = nullptr);
    ~LibrarySearchWindow() override;

    // Puts the focus in the search box of the chosen search (article or
    // text), as the window is brought to the front.
    void focusSearchBox();

    Kind kind() const { return m_kind; }
    // The text the search looks for; empty (with a message when refused) when
    // there is none.
    QString searchText(bool showRefusal);
    // What an article number that is neither digits nor Chinese numerals gets.
    static QString articleNotANumberMessage();
    void startSearch();
    void cancelSearch();
    bool isSearching() const { return m_thread != nullptr; }
    // Shows the entry of a tree node without children (the double-click).
    void showEntry(QTreeWidgetItem *item);
    SearchResultPane *results() const { return m_results; }
    LibraryLookup::TextCache &cache() { return *m_cache; }

Q_SIGNALS:
    // A search ended: completed, or cancelled.
    void searchFinished(bool completed);

private:
    void buildForm();
    // The parts of the form, made in this order: the search conditions (the
    // text or article number, the mode, the buttons), the progress of a
    // running search, and the category tree with its handle.
    QGroupBox *buildConditions();
    void buildProgressBox();
    void buildTreePanel();
    void buildTree();
    void setArticleMode(bool article);
    void toggleTree();
    void openManagement();
    // Takes in the results found since the last time.
    void drainResults();
    void finishSearch(bool completed);
    void stopWorker();
    void hideProgress();
    Library library() const;

    Session &m_session;
    const Kind m_kind;
    std::unique_ptr<LibraryLookup::TextCache> m_cache;

    QLineEdit *m_textEdit = nullptr;
    QLabel *m_textLabel = nullptr;
    QRadioButton *m_byText = nullptr;
    QRadioButton *m_byArticle = nullptr;
    QWidget *m_articleBox = nullptr;
    QLineEdit *m_articleEdit = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_manageButton = nullptr;
    QWidget *m_progressBox = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QWidget *m_treePanel = nullptr;
    QTreeWidget *m_tree = nullptr;
    QToolButton *m_treeHandle = nullptr;
    SearchResultPane *m_results = nullptr;

    // What the worker has found and not yet shown.
    struct Inbox
    {
        QMutex mutex;
        QList<LibraryLookup::Hit> hits;
        std::atomic<int> done{0};
        std::atomic<int> total{0};
        std::atomic_bool finished{false};
        std::atomic_bool completed{false};
    };
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancel;
    std::shared_ptr<Inbox> m_inbox;
    QList<LibraryLookup::Hit> m_pending; // taken from the inbox, not yet shown
    QTimer *m_drainTimer = nullptr;
    QString m_lastEntry; // the entry last double-clicked in the tree
};
