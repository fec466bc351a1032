#include "records/ui/transcriptquerypage.h"

#include "authoring/ui/NRCK.h"
#include "core/sysshare.h"
#include "core/ui/MainNew.h"
#include "core/ui/mainentries.h"
#include "core/ui/shellopen.h"
#include "records/ui/BLCX.h"

#include <QDir>
#include <QPointer>

namespace {

const QString kEditor = QStringLiteral("笔录制作");
const QString kBlank = QStringLiteral("空白笔录");

TfrmMainNew *mainWindowOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *main = qobject_cast<TfrmMainNew *>(p))
            return main;
    }
    return nullptr;
}

} // namespace

QWidget *createTranscriptQueryPage(Tdm_share &share, QWidget *parent)
{
    auto *page = new TfrmBLCX(share, {}, parent);
    QPointer<TfrmBLCX> self(page);
    BLCXActions actions;
    actions.showEditor = [self] {
        if (TfrmMainNew *main = self ? mainWindowOf(self) : nullptr)
            main->openEntry(kEditor);
    };
    actions.editorShowing = [self] {
        TfrmMainNew *main = self ? mainWindowOf(self) : nullptr;
        QWidget *editor = main ? main->floatingWindow(kEditor) : nullptr;
        return editor && editor->isVisible();
    };
    actions.showBlankTranscript = [self] {
        if (TfrmMainNew *main = self ? mainWindowOf(self) : nullptr)
            main->openEntry(kBlank);
    };
    actions.showContent = [&share](QWidget *owner) {
        auto *viewer = new TfrmNRCK(share, owner);
        viewer->exec();
    };
    actions.openFolder = [](const QString &folder) {
        QDir().mkpath(folder);
        openWithDefaultProgram(folder);
    };
    page->setActions(std::move(actions));
    return page;
}
