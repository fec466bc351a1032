#include "app/mainentries.h"

#include "admin/ui/datamanagementdialog.h"
#include "admin/ui/templatepage.h"
#include "admin/ui/unitinfodialog.h"
#include "admin/ui/usermanagementdialog.h"
#include "app/programwindows.h"
#include "authoring/ui/transcripteditor.h"
#include "core/gbkcodec.h"
#include "documents/ui/documentquerypage.h"
#include "documents/ui/documentrequestpage.h"
#include "library/ui/dictionarydialog.h"
#include "library/ui/lawlibrarydialog.h"
#include "library/ui/librarysearchwindow.h"
#include "printing/ui/blanktranscriptwindow.h"
#include "records/ui/checkcodepage.h"

using namespace Qt::StringLiterals;

namespace {

QWidget *editor(ProgramWindows &w, QWidget *)
{
    return w.openEditor(EditorRequest{});
}
QWidget *transcriptQuery(ProgramWindows &w, QWidget *parent)
{
    return w.makeTranscriptQueryPage(parent);
}
QWidget *blankTranscript(ProgramWindows &w, QWidget *parent)
{
    return new BlankTranscriptWindow(w.session(), &w, parent);
}
QWidget *checkCodes(ProgramWindows &w, QWidget *parent)
{
    return new CheckCodePage(w.session(), parent);
}
QWidget *documentRequest(ProgramWindows &w, QWidget *parent)
{
    return new DocumentRequestPage(w.session(), {}, parent);
}
QWidget *documentQuery(ProgramWindows &w, QWidget *parent)
{
    return new DocumentQueryPage(w.session(), {}, parent);
}
QWidget *lawSearch(ProgramWindows &w, QWidget *parent)
{
    return new LibrarySearchWindow(w.session(), LibrarySearchWindow::Kind::Laws, parent);
}
QWidget *caseGuidance(ProgramWindows &w, QWidget *parent)
{
    return new LibrarySearchWindow(w.session(), LibrarySearchWindow::Kind::CaseGuidance, parent);
}
QWidget *unitInfo(ProgramWindows &w, QWidget *parent)
{
    return new UnitInfoDialog(w.session(), w, parent);
}
QWidget *users(ProgramWindows &w, QWidget *parent)
{
    auto *window = new UserManagementDialog(w.session(), parent);
    if (window->isUsable())
        return window;
    delete window; // the failure has been reported
    return nullptr;
}
QWidget *dataManagement(ProgramWindows &w, QWidget *parent)
{
    return new DataManagementDialog(w.session(), w, parent);
}
QWidget *dictionaries(ProgramWindows &w, QWidget *parent)
{
    return KeyListDialog::create<DictionaryDialog>(w.session(), parent);
}
QWidget *lawLibrary(ProgramWindows &w, QWidget *parent)
{
    return KeyListDialog::create<LawLibraryDialog>(w.session(), parent);
}
QWidget *templates(ProgramWindows &w, QWidget *parent)
{
    return new TemplatePage(w.session(), parent);
}

} // namespace

const QList<MainEntry> &mainEntries()
{
    using enum Entry;
    using K = OpenKind;
    using S = QStyle;
    // clang-format off
    static const QList<MainEntry> entries{
        {Editor,          u"笔录制作"_s, u"笔录管理"_s, K::Floating, {},            u"btnXWBL"_s, u"TfrmXWBL"_s,       S::SP_FileDialogNewFolder,    &editor},
        {TranscriptQuery, u"笔录查询"_s, u"笔录管理"_s, K::Docked,   u"笔录查询"_s, u"btnBLCX"_s, u"TfrmBLCX"_s,       S::SP_FileDialogContentsView, &transcriptQuery},
        {BlankTranscript, u"空白笔录"_s, u"笔录管理"_s, K::Floating, {},            u"btnKBBL"_s, u"TfrmKBBL"_s,       S::SP_FileIcon,               &blankTranscript},
        {CheckCodes,      u"校验笔录"_s, u"笔录管理"_s, K::Docked,   u"校验笔录"_s, u"btnJYBL"_s, u"TfrmJYBL"_s,       S::SP_DialogApplyButton,      &checkCodes},
        {DocumentRequest, u"文书呈请"_s, u"文书管理"_s, K::Docked,   u"文书呈请"_s, u"btnCQBG"_s, u"TfrmCQBG"_s,       S::SP_DialogSaveButton,       &documentRequest},
        {DocumentQuery,   u"文书查询"_s, u"文书管理"_s, K::Docked,   u"文书查询"_s, u"btnWSCX"_s, u"TfrmCQBG_WSCX"_s,  S::SP_FileDialogDetailedView, &documentQuery},
        {LawSearch,       u"法规查询"_s, {},            K::Docked,   u"法规查询"_s, u"btnFLCX"_s, u"TfrmFLCXV"_s,      S::SP_FileDialogInfoView,     &lawSearch},
        {CaseGuidance,    u"类案指导"_s, {},            K::Docked,   u"类案指导"_s, u"btnLACX"_s, u"TfrmLACXV"_s,      S::SP_MessageBoxInformation,  &caseGuidance},
        {UnitInfo,        u"单位信息"_s, u"系统管理"_s, K::Modal,    {},            u"btnDWSZ"_s, u"TfrmDWSZ"_s,       S::SP_ComputerIcon,           &unitInfo},
        {Users,           u"用户管理"_s, u"系统管理"_s, K::Modal,    {},            u"btnYHGL"_s, u"TfrmYHGL"_s,       S::SP_DirHomeIcon,            &users},
        {DataManagement,  u"数据管理"_s, u"系统管理"_s, K::Modal,    {},            u"btnSJBF"_s, u"TfrmSJBF"_s,       S::SP_DriveHDIcon,            &dataManagement},
        {Dictionaries,    u"字典管理"_s, u"系统管理"_s, K::Modal,    {},            u"btnZDGL"_s, u"TfrmZDGL_bd"_s,    S::SP_FileDialogListView,     &dictionaries},
        {LawLibrary,      u"法规管理"_s, u"系统管理"_s, K::Modal,    {},            u"btnFLFG"_s, u"TfrmFLFG_GL_bd"_s, S::SP_DirOpenIcon,            &lawLibrary},
        {Templates,       u"模板管理"_s, u"系统管理"_s, K::Docked,   u"模板管理"_s, u"btnMBGL"_s, u"TfrmMBGL"_s,       S::SP_FileDialogStart,        &templates},
    };
    // clang-format on
    return entries;
}

const MainEntry &mainEntry(Entry entry)
{
    const QList<MainEntry> &entries = mainEntries();
    Q_ASSERT(entries.at(int(entry)).entry == entry);
    return entries.at(int(entry));
}

int titlePointSize(const QString &unitName)
{
    return Gbk::encode(unitName).size() > 40 ? 22 : 24;
}
