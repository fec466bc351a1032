#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QDialog;
class QLineEdit;
class Session;
class WordExporter;

// Form TfrmKBBL (空白笔录)
// 空白笔录: chooses the kind and the number of pages of a blank transcript form
// and opens its preview.
class BlankTranscriptWindow : public QWidget
{
    Q_OBJECT
public:
    // The preview's Word export goes to wordExporter (none: no Word command).
    explicit BlankTranscriptWindow(Session &session, WordExporter *wordExporter = nullptr, QWidget *parent = nullptr);

    // How the preview is shown: modally; tests replace it.
    static std::function<void(QDialog *)> &previewShower();

private Q_SLOTS:
    void openPreview();

private:
    Session &m_session;
    WordExporter *m_wordExporter = nullptr;
    QLineEdit *m_pageCountEdit = nullptr;
    QComboBox *m_kindBox = nullptr;
};
