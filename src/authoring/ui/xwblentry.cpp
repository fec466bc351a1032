#include "authoring/ui/xwblentry.h"

#include "authoring/ui/XWBL.h"
#include "core/ui/mainentries.h"

using namespace Qt::StringLiterals;

void registerTranscriptEditor()
{
    WindowRegistry::add(u"笔录制作"_s, [](Tdm_share &share, QWidget *parent) -> QWidget * {
        if (TfrmXWBL *open = TfrmXWBL::instance())
            return open;
        auto *w = new TfrmXWBL(share, parent);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->fitToScreen();
        return w;
    });
}
