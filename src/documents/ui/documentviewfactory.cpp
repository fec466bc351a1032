#include "documents/ui/documentview.h"

std::unique_ptr<DocumentView> createEmbeddedDocumentView(QWidget *, QString *whyNot)
{
    if (whyNot)
        *whyNot = QStringLiteral("本机未安装文档编辑组件。");
    return nullptr;
}
