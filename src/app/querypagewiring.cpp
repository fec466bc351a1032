#include "app/querypagewiring.h"

#include "authoring/ui/contentviewdialog.h"
#include "core/session.h"
#include "app/mainwindow.h"
#include "app/mainentries.h"
#include "core/ui/shellopen.h"
#include "records/ui/transcriptquerypage.h"

#include <QDir>
#include <QPointer>

namespace {

const QString kEditor = QStringLiteral("笔录制作");
const QString kBlank = QStringLiteral("空白笔录");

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
    auto *page = new TranscriptQueryPage(session, {}, parent);
    QPointer<TranscriptQueryPage> self(page);
    TranscriptQueryActions actions;
    actions.showEditor = [self] {
        if (MainWindow *main = self ? mainWindowOf(self) : nullptr)
            main->openEntry(kEditor);
    };
    actions.editorShowing = [self] {
        MainWindow *main = self ? mainWindowOf(self) : nullptr;
        QWidget *editor = main ? main->floatingWindow(kEditor) : nullptr;
        return editor && editor->isVisible();
    };
    actions.showBlankTranscript = [self] {
        if (MainWindow *main = self ? mainWindowOf(self) : nullptr)
            main->openEntry(kBlank);
    };
    actions.showContent = [&session](QWidget *owner) {
        auto *viewer = new ContentViewDialog(session, owner);
        viewer->exec();
    };
    actions.openFolder = [](const QString &folder) {
        QDir().mkpath(folder);
        openWithDefaultProgram(folder);
    };
    page->setActions(std::move(actions));
    return page;
}
