// The law search window on a generated library of 2,000 laws holding about
// 94 MB of Chinese text (GBK), every law holding the searched word: how long
// the event loop is kept from the user's input while the results come in
// (the longest gap between two ticks of a 1 ms timer), from the click on
// "查询(&R)" to the last tab, the first search reading the files and a second
// one with the texts held; how long the next search takes to clear the 2,000
// tabs before it starts; and how long "取消" takes to stop a running search.
//
//   bench_librarywindow [runs]   (default 5; offscreen platform)
#include "common/generatedlibrary.h"
#include "core/gbkcodec.h"
#include "core/session.h"
#include "library/keyliststore.h"
#include "library/ui/librarysearchwindow.h"
#include "library/ui/searchresultpane.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEntries = 2000;
constexpr qsizetype kEntryBytes = 47 * 1024; // 2,000 × 47 KB: 94 MB

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double worst(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The longest gap between ticks of a 1 ms timer while it runs.
class StallWatch
{
public:
    StallWatch()
    {
        m_ticks.setInterval(1);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
        m_since.start();
        m_ticks.start();
    }
    double longestMs()
    {
        tick();
        return m_longest;
    }

private:
    void tick()
    {
        m_longest = std::max(m_longest, double(m_since.nsecsElapsed()) / 1e6);
        m_since.restart();
    }
    QTimer m_ticks;
    QElapsedTimer m_since;
    double m_longest = 0;
};

// Clicks "查询(&R)" and waits for the end of the search: the time to the last
// tab and the longest stall meanwhile, and the time the click itself took
// (clearing the earlier tabs happens there).
struct SearchRun
{
    double totalMs = 0;
    double stallMs = 0;
    double clickMs = 0;
    int tabs = 0;
};

SearchRun runSearch(LibrarySearchWindow &window)
{
    SearchRun run;
    QEventLoop loop;
    const auto c = QObject::connect(&window, &LibrarySearchWindow::searchFinished, &loop, &QEventLoop::quit);
    StallWatch watch;
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(window.findChild<QPushButton *>(u"btnSearch"_s), Qt::LeftButton);
    run.clickMs = double(clock.nsecsElapsed()) / 1e6;
    if (window.isSearching())
        loop.exec();
    run.totalMs = double(clock.nsecsElapsed()) / 1e6;
    run.stallMs = watch.longestMs();
    QObject::disconnect(c);
    run.tabs = window.results()->count();
    return run;
}

// Starts a search, lets it run for a while, clicks "取消" and waits until the
// event loop is free again: the time from the click.
double runCancel(LibrarySearchWindow &window, int afterMs)
{
    QTest::mouseClick(window.findChild<QPushButton *>(u"btnSearch"_s), Qt::LeftButton);
    QEventLoop wait;
    QTimer::singleShot(afterMs, &wait, &QEventLoop::quit);
    wait.exec();
    QElapsedTimer clock;
    bool stopped = false;
    const auto c = QObject::connect(&window, &LibrarySearchWindow::searchFinished, [&] { stopped = true; });
    // The click is delivered as the user's would be: through the event loop.
    QTimer::singleShot(0, &window, [&] {
        clock.start();
        QTest::mouseClick(window.findChild<QPushButton *>(u"btnCancel"_s), Qt::LeftButton);
    });
    QEventLoop free;
    QTimer::singleShot(0, &free, [&] { QTimer::singleShot(0, &free, &QEventLoop::quit); });
    free.exec();
    while (!stopped)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(c);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir home;
    writeGeneratedLibrary(home.path(), kEntries, kEntryBytes);
    Session session(home.path(), QDir(home.path()).filePath(u"qindral.ini"_s));

    std::vector<double> firstTotal, firstStall, heldTotal, heldStall, clear, cancel;
    int tabs = 0;
    for (int i = 0; i < runs; ++i) {
        // A fresh window: the first search reads the files (from the page
        // cache), the second finds the texts held.
        LibrarySearchWindow window(session, LibrarySearchWindow::Kind::Laws);
        window.resize(1366, 768);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        window.findChild<QLineEdit *>(u"edtText"_s)->setText(u"受贿"_s);
        const SearchRun first = runSearch(window);
        const SearchRun held = runSearch(window);
        firstTotal.push_back(first.totalMs);
        firstStall.push_back(first.stallMs);
        heldTotal.push_back(held.totalMs);
        heldStall.push_back(held.stallMs);
        clear.push_back(held.clickMs);
        tabs = held.tabs;
        cancel.push_back(runCancel(window, 60));
    }
    std::printf("law search window, %d laws (%.0f MB), %d tabs, %d runs (median / worst):\n", kEntries,
                double(kEntries) * double(kEntryBytes) / 1e6, tabs, runs);
    std::printf("  first search: click to last tab      %8.1f ms / %8.1f ms\n", median(firstTotal), worst(firstTotal));
    std::printf("  first search: longest stall          %8.1f ms / %8.1f ms\n", median(firstStall), worst(firstStall));
    std::printf("  texts held:   click to last tab      %8.1f ms / %8.1f ms\n", median(heldTotal), worst(heldTotal));
    std::printf("  texts held:   longest stall          %8.1f ms / %8.1f ms\n", median(heldStall), worst(heldStall));
    std::printf("  next search:  click (clears the tabs) %7.1f ms / %8.1f ms\n", median(clear), worst(clear));
    std::printf("  取消 after 60 ms: click to stopped  %8.1f ms / %8.1f ms\n", median(cancel), worst(cancel));
    return 0;
}
