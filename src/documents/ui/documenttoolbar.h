#pragma once

#include <QWidget>

class QPushButton;
class QSpacerItem;

// The document window's row of commands, which begins a little left of the
// middle of the window, so that it stays over the page whatever the
// window's width.
class DocumentToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentToolBar(QWidget *parent);

    QPushButton *storeButton() const { return m_storeButton; }
    QPushButton *saveAsButton() const { return m_saveAsButton; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *closeButton() const { return m_closeButton; }

    // Places the commands for a window of this width.
    void placeFor(int windowWidth);

private:
    QSpacerItem *m_leftSpacer = nullptr;
    QPushButton *m_storeButton = nullptr;
    QPushButton *m_saveAsButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
