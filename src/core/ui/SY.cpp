#include "core/ui/SY.h"

#include "core/sysshare.h"
#include "core/ui/backgroundpicture.h"

#include <QVBoxLayout>

TfrmSY::TfrmSY(Tdm_share &share, QWidget *parent)
    : QWidget(parent), m_picture(new BackgroundPicture(share.programFolder(), this))
{
    setObjectName(QStringLiteral("TfrmSY"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picture);
}
