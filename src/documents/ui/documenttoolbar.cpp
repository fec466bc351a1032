/*
 * Lays the document window's buttons in one row behind a spacer of fixed width, which placeFor()
 * works out anew from the width the window hands it.
 */
#include "documents/ui/documenttoolbar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>

using namespace Qt::StringLiterals;

namespace {

constexpr int kToolBarHalf = 318;

} // namespace

DocumentToolBar::DocumentToolBar(QWidget *parent) : QWidget(parent)
{
    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    m_leftSpacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    bar->addSpacerItem(m_leftSpacer);
    auto button = [this, bar](const QString &name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    button(u"tbOpen"_s, u"打开"_s, QString())->hide();
    m_storeButton = button(u"tbSaveDB"_s, u"存储"_s, u"保存后的文书报告在‘文书查询’里查看。"_s);
    m_saveAsButton = button(u"tbSaveAs"_s, u"另存为"_s, u"将文书另存为文件"_s);
    m_printButton = button(u"tbPrint"_s, u"打印"_s, u"按文档的版面打印文书 (Ctrl+P)"_s);
    // Stays hidden until the document window has a view that can print.
    m_printButton->hide();
    m_closeButton = button(u"tbClose"_s, u"关闭"_s, u"关闭窗口"_s);
    bar->addStretch(1);
}

void DocumentToolBar::placeFor(int windowWidth)
{
    // A window 1000 wide gets a spacer of 500 - 318 = 182; at 636 or less it is 0 and the buttons
    // start at the left edge.
    m_leftSpacer->changeSize(std::max(0, windowWidth / 2 - kToolBarHalf), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // The layout does not notice changeSize() by itself and would keep the old positions.
    layout()->invalidate();
}
