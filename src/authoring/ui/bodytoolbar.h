#pragma once

#include <QWidget>

class Session;
class QaBodyEditor;
class QaHighlighter;
class TalkTimerWidget;
class FindReplaceDialog;
class QCheckBox;
class QComboBox;

// The toolbar above the body: font name and Chinese size, the switches
// "颜色区分" and "下划线" (each remembered in docInfo of the unit information file
// at once), the editing buttons with the find menu, and the talk timer.
class BodyToolbar : public QWidget
{
    Q_OBJECT
public:
    BodyToolbar(Session &session, QaBodyEditor *editor, QaHighlighter *highlighter, QWidget *parent = nullptr);

    TalkTimerWidget *timer() const { return m_timer; }
    FindReplaceDialog *findDialog() const { return m_find; }

    // Applies the stored settings to the editor (window creation).
    void applyStoredSettings();

    // The installed fonts whose names begin with a Chinese character; when the
    // machine has none, the families that can write Simplified Chinese.
    static QStringList chineseFontFamilies();

    void showFind();
    void findNext();
    void showReplace();
    void replaceNext();

private:
    void chooseFont(const QString &family);
    void chooseSize(const QString &size);
    void switchColour(bool on);
    void switchUnderline(bool on);
    void writeSetting(const QString &key, const QString &value);

    Session &m_session;
    QaBodyEditor *m_editor;
    QaHighlighter *m_highlighter;
    QComboBox *m_fontName;
    QComboBox *m_fontSize;
    QCheckBox *m_colour;
    QCheckBox *m_underline;
    TalkTimerWidget *m_timer;
    FindReplaceDialog *m_find;
};
