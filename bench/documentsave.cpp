// Saving a document edited inside the program: the time from the click to
// the saved file, and the longest time the user-interface thread handled no
// event meanwhile (a 1 ms timer runs on it all along). The engine writes the
// file in its worker thread, so the second figure stays far below the first.
//
//   bench_documentsave [runs]   (default 9; offscreen platform; needs LibreOffice)
#include "documents/ui/documentview.h"
#include "documents/ui/lokcanvas.h"
#include "documents/ui/lokdocumentview.h"
#include "documents/ui/lokruntime.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    if (const QString why = LokRuntime::unavailableReason(); !why.isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(why));
        return 0;
    }
    const QString source = QDir(QStringLiteral(QINDRAL_DIST_DIR)).filePath(u"呈报模板/审查调查报告.docx"_s);
    QString why;
    std::unique_ptr<DocumentView> view = createEmbeddedDocumentView(nullptr, &why);
    if (!view || !view->load(source, &why)) {
        std::printf("cannot open %s: %s\n", qPrintable(source), qPrintable(why));
        return 1;
    }
    view->resize(900, 700);
    view->show();
    QTemporaryDir dir;

    std::vector<double> total;
    std::vector<double> stall;
    auto *canvas = static_cast<LokDocumentView *>(view.get())->canvas();
    for (int i = 0; i < runs; ++i) {
        // An edit before each save, given time to reach the engine, so that
        // the figures are of the save alone.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"改"_s);
        QApplication::sendEvent(canvas, &press);
        QEventLoop settle;
        QTimer::singleShot(800, &settle, &QEventLoop::quit);
        settle.exec();
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        QEventLoop loop;
        bool ok = false;
        QObject::connect(view.get(), &DocumentView::saveFinished, &loop, [&](bool saved) {
            ok = saved;
            loop.quit();
        });
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        ticks.start();
        view->startSave(dir.filePath(u"保存%1.docx"_s.arg(i)));
        if (view->isSaving())
            loop.exec();
        const double ms = clock.nsecsElapsed() / 1e6;
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        ticks.stop();
        QObject::disconnect(view.get(), &DocumentView::saveFinished, &loop, nullptr);
        if (!ok) {
            std::printf("save %d failed\n", i);
            return 1;
        }
        total.push_back(ms);
        stall.push_back(longest);
    }
    std::printf("save of %s, %d runs (median / worst):\n", qPrintable(QFileInfo(source).fileName()), runs);
    std::printf("  click to saved file        %7.1f ms / %7.1f ms\n", median(total),
                *std::max_element(total.begin(), total.end()));
    std::printf("  longest event-loop stall   %7.1f ms / %7.1f ms\n", median(stall),
                *std::max_element(stall.begin(), stall.end()));
    return 0;
}
