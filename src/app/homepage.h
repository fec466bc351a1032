#pragma once

#include <QWidget>

class BackgroundPicture;
class Session;

// Form TfrmSY (首页)
// The home page: a docked page showing the rotating background picture.
class HomePage : public QWidget
{
    Q_OBJECT
public:
    explicit HomePage(Session &session, QWidget *parent = nullptr);

    BackgroundPicture *picture() const { return m_picture; }

private:
    BackgroundPicture *m_picture;
};
