#include "app/wordexportwiring.h"

#include "core/clock.h"
#include "office/ui/wordexportflow.h"
#include "printing/ui/printpreviewdialog.h"

using namespace Qt::StringLiterals;

void registerWordExports()
{
    PrintPreviewDialog::setWordExporter(
        [](QWidget *parent, Session &session, const PreviewSource &source, std::function<void(bool)> busy) {
            if (!source.blank) {
                WordExportFlow::run(parent, session, source.transcript,
                                    WordExportFlow::proposedPath(session, WordExportFlow::baseName(source.transcript)),
                                    busy);
                return;
            }
            // The blank form: the kind's template with every transcript placeholder blank.
            Transcript blank;
            blank.category = source.kind;
            const QString name = u"空白笔录"_s + Clock::now().toString(u"yyyyMMddHHmmss"_s);
            WordExportFlow::run(parent, session, blank, WordExportFlow::proposedPath(session, name), busy);
        });
}
