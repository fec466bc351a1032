#pragma once

#include "library/librarysearch.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <memory>

class QTabBar;
class QTextDocument;
class QTextEdit;

// The result area of the library search windows: one tab per entry holding
// the searched text, captioned with the entry name and the number of hits,
// above one read-only text view showing the active tab's entry with every
// occurrence in bold highlight colour. Each entry's document is built when
// its tab is first shown, so a search with many hits costs nothing until the
// user looks. Tabs come in batches, laid out once per batch, and thousands
// of them are cleared at once. F3 / Shift+F3 select the next / previous hit.
class SearchResultPane : public QWidget
{
    Q_OBJECT
public:
    explicit SearchResultPane(QWidget *parent = nullptr);
    ~SearchResultPane() override;

    // Starts an empty tab set in place of the previous results.
    void clear();
    // Adds a tab; the first one added becomes the active tab.
    void addHit(const LibraryLookup::Hit &hit);
    // Adds a tab for each hit, in order, laying the tabs out once.
    void addHits(const QList<LibraryLookup::Hit> &hits);
    int count() const;
    QTabBar *tabBar() const { return m_tabs; }
    QTextEdit *view() const { return m_view; }
    const LibraryLookup::Hit &hit(int tab) const { return m_hits.at(tab); }

    void selectNextHit();
    void selectPreviousHit();
    // F3 / Shift+F3 anywhere in scope (the search window: also while the focus
    // is still in the search box).
    void addHitShortcuts(QWidget *scope);

    // The caption of an entry's tab.
    static QString tabCaption(const LibraryLookup::Hit &hit);

private:
    void showTab(int tab);
    void selectHit(bool forward);
    // Selects the hit at at and scrolls it into view.
    void showHitAt(qsizetype at, qsizetype length);
    std::unique_ptr<QTextDocument> buildDocument(const LibraryLookup::Hit &hit) const;

    // The tab bar sits in a frame of its own height, so that it can be taken
    // out of sight while tabs are added or removed (a hidden tab bar lays
    // its tabs out once, when it is shown again) without moving the view.
    QWidget *m_tabFrame = nullptr;
    QTabBar *m_tabs = nullptr;
    QTextEdit *m_view = nullptr;
    QTextDocument *m_blank = nullptr;
    QList<LibraryLookup::Hit> m_hits;
    QHash<int, QTextDocument *> m_documents; // by tab, owned
};
