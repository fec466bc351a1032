#include "app/libraryentries.h"

#include "app/mainentries.h"
#include "authoring/ui/transcripteditor.h"
#include "library/ui/dictionarydialog.h"
#include "library/ui/lawlibrarydialog.h"
#include "library/ui/librarysearchwindow.h"

using namespace Qt::StringLiterals;

void registerLibraryEntries()
{
    WindowRegistry::add(u"字典管理"_s, [](Session &session, QWidget *parent) -> QWidget * {
        return new DictionaryDialog(session, parent);
    });
    WindowRegistry::add(u"法规管理"_s, [](Session &session, QWidget *parent) -> QWidget * {
        return new LawLibraryDialog(session, parent);
    });
    WindowRegistry::add(u"法规查询"_s, [](Session &session, QWidget *parent) -> QWidget * {
        return new LibrarySearchWindow(session, LibrarySearchWindow::Kind::Laws, parent);
    });
    WindowRegistry::add(u"类案指导"_s, [](Session &session, QWidget *parent) -> QWidget * {
        return new LibrarySearchWindow(session, LibrarySearchWindow::Kind::CaseGuidance, parent);
    });
}

void connectLawSearch(TranscriptEditor *editor, Session &session)
{
    if (!editor || editor->property("lawSearchConnected").toBool())
        return;
    editor->setProperty("lawSearchConnected", true);
    QObject::connect(editor, &TranscriptEditor::lawSearchRequested, editor,
                     [editor, &session] { LibrarySearchWindow::openOnTop(session, editor); });
}
