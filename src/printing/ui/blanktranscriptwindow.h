#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QDialog;
class QLineEdit;
class Session;

// Form TfrmKBBL (空白笔录)
// 空白笔录: chooses the kind and the number of pages of a blank transcript form
// and opens its preview.
class BlankTranscriptWindow : public QWidget
{
    Q_OBJECT
public:
    explicit BlankTranscriptWindow(Session &session, QWidget *parent = nullptr);

    // How the preview is shown: modally; tests replace it.
    static std::function<void(QDialog *)> &previewShower();

private Q_SLOTS:
    void openPreview();

private:
    Session &m_session;
    QLineEdit *m_pageCountEdit = nullptr;
    QComboBox *m_kindBox = nullptr;
};
