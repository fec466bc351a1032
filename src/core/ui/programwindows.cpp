#include "admin/ui/adminentries.h"
#include "authoring/ui/encryptionaction.h"
#include "authoring/ui/templatepane.h"
#include "authoring/ui/xwblentry.h"
#include "core/ui/SY.h"
#include "core/ui/mainentries.h"
#include "library/ui/libraryentries.h"
#include "printing/ui/KBBL.h"
#include "printing/ui/editorprint.h"
#include "records/ui/transcriptquerypage.h"

using namespace Qt::StringLiterals;

// The one place where the windows of every area are hooked into the main
// window (by the captions of core/ui/mainentries.cpp). An entry without a
// window here is shown disabled.
void registerProgramWindows()
{
    WindowRegistry::add(homePageCaption(), [](Tdm_share &share, QWidget *parent) -> QWidget * {
        return new TfrmSY(share, parent);
    });
    WindowRegistry::add(u"笔录查询"_s, &createTranscriptQueryPage);
    WindowRegistry::add(u"空白笔录"_s, [](Tdm_share &share, QWidget *parent) -> QWidget * {
        return new TfrmKBBL(share, parent);
    });
    registerTranscriptEditor();
    installEditorPrintHook();
    installEncryptionHook();
    installTemplatePaneHooks();
    registerLibraryEntries();
    registerAdminEntries();
}
