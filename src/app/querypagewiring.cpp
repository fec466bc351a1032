#include "app/querypagewiring.h"

#include "app/editorentry.h"
#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "authoring/ui/contentviewdialog.h"
#include "authoring/ui/transcripteditor.h"
#include "core/session.h"
#include "core/ui/shellopen.h"
#include "records/ui/transcriptquerypage.h"
#include "subjects/ui/recordinglistwindow.h"

#include <QDir>

namespace {

MainWindow *mainWindowOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *main = qobject_cast<MainWindow *>(p))
            return main;
    }
    return nullptr;
}

} // namespace

QWidget *createTranscriptQueryPage(Session &session, QWidget *parent)
{
    auto *page = new TranscriptQueryPage(session, parent);
    QObject::connect(page, &TranscriptQueryPage::editorRequested, page, [&session, page](const EditorRequest &request) {
        // The editor belongs to the main window like the one its entry opens.
        QWidget *owner = mainWindowOf(page);
        connectEditorWindows(session, TranscriptEditor::open(session, request, owner ? owner : page->window()));
    });
    QObject::connect(page, &TranscriptQueryPage::blankTranscriptRequested, page, [page] {
        if (MainWindow *main = mainWindowOf(page))
            main->openEntry(QStringLiteral("空白笔录"));
    });
    QObject::connect(page, &TranscriptQueryPage::contentRequested, page, [&session, page](const QString &id) {
        auto *viewer = new ContentViewDialog(session, id, page);
        viewer->exec();
    });
    QObject::connect(page, &TranscriptQueryPage::folderRequested, page, [](const QString &folder) {
        QDir().mkpath(folder);
        openWithDefaultProgram(folder);
    });
    QObject::connect(page, &TranscriptQueryPage::recordingsRequested, page,
                     [&session, page](const QString &, const QString &transcriptNo) {
                         QWidget *owner = mainWindowOf(page);
                         RecordingListWindow::open(session, transcriptNo, owner ? owner : page->window());
                     });
    return page;
}
