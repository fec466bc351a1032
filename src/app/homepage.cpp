#include "app/homepage.h"

#include "app/backgroundpicture.h"
#include "core/session.h"

#include <QVBoxLayout>

HomePage::HomePage(Session &session, QWidget *parent)
    : QWidget(parent), m_picture(new BackgroundPicture(session.paths.programFolder, this))
{
    setObjectName(QStringLiteral("TfrmSY"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picture);
}
