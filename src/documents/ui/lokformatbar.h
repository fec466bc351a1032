#pragma once

#include <QHash>
#include <QWidget>

class LokCanvas;
class QComboBox;
class QToolButton;

// The formatting tools over a document as a word processor shows them: font,
// size, bold, italic, underline, the paragraph's alignment, undo and redo.
// Each passes the engine's own command on to the canvas and shows the state
// the engine reports at the caret.
class LokFormatBar : public QWidget
{
    Q_OBJECT
public:
    explicit LokFormatBar(LokCanvas *canvas, QWidget *parent = nullptr);

    // The engine's list of fonts for the font box.
    void setFontNames(const QStringList &names);

private:
    QToolButton *addButton(const QString &name, const QString &text, const QString &hint, const QByteArray &command,
                           bool checkable);
    void showState(const QString &command, const QString &value);
    void fontChosen();
    void sizeChosen();

    LokCanvas *m_canvas;
    QComboBox *m_fontBox = nullptr;
    QComboBox *m_sizeBox = nullptr;
    // The buttons by the command they run.
    QHash<QString, QToolButton *> m_buttons;
};
