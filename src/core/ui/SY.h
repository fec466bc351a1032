#pragma once

#include <QWidget>

class BackgroundPicture;
class Tdm_share;

// The home page: a docked page showing the rotating background picture.
class TfrmSY : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSY(Tdm_share &share, QWidget *parent = nullptr);

    BackgroundPicture *picture() const { return m_picture; }

private:
    BackgroundPicture *m_picture;
};
