#include "app/libraryentries.h"

#include "app/mainentries.h"
#include "library/ui/dictionarydialog.h"
#include "library/ui/lawlibrarydialog.h"

using namespace Qt::StringLiterals;

void registerLibraryEntries()
{
    WindowRegistry::add(u"字典管理"_s, [](Session &session, QWidget *parent) -> QWidget * {
        return new DictionaryDialog(session, parent);
    });
    WindowRegistry::add(u"法规管理"_s, [](Session &session, QWidget *parent) -> QWidget * {
        return new LawLibraryDialog(session, parent);
    });
}
