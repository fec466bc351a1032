#include "app/adminentries.h"
#include "app/documententries.h"
#include "app/editorentry.h"
#include "app/homepage.h"
#include "app/libraryentries.h"
#include "app/mainentries.h"
#include "app/querypagewiring.h"
#include "app/wordexportwiring.h"
#include "printing/ui/blanktranscriptwindow.h"

using namespace Qt::StringLiterals;

// The one place where the windows of every area are hooked into the main
// window (by the captions of core/ui/mainentries.cpp). An entry without a
// window here is shown disabled.
void registerProgramWindows()
{
    WindowRegistry::add(homePageCaption(),
                        [](Session &session, QWidget *parent) -> QWidget * { return new HomePage(session, parent); });
    WindowRegistry::add(u"笔录查询"_s, &createTranscriptQueryPage);
    WindowRegistry::add(u"空白笔录"_s, [](Session &session, QWidget *parent) -> QWidget * {
        return new BlankTranscriptWindow(session, parent);
    });
    registerTranscriptEditor();
    registerLibraryEntries();
    registerAdminEntries();
    registerWordExports();
    registerDocumentEntries();
}
