#include "app/documententries.h"

#include "app/mainentries.h"
#include "documents/ui/documentquerypage.h"
#include "documents/ui/documentrequestpage.h"

using namespace Qt::StringLiterals;

void registerDocumentEntries()
{
    WindowRegistry::add(u"文书呈请"_s, [](Session &session, QWidget *parent) -> QWidget * {
        return new DocumentRequestPage(session, parent);
    });
    WindowRegistry::add(u"文书查询"_s, [](Session &session, QWidget *parent) -> QWidget * {
        return new DocumentQueryPage(session, parent);
    });
}
