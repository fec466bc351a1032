#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <Qt>

// Translation between Qt's input events and the word-processing engine's
// (LibreOfficeKit) event codes, and parsing of the texts its callbacks carry.
namespace LokEvents {

// Key codes of the engine (its toolkit's key numbers).
enum KeyCode : int {
    KeyNum0 = 0x100,
    KeyA = 0x200,
    KeyF1 = 0x300,
    KeyDown = 0x400,
    KeyUp,
    KeyLeft,
    KeyRight,
    KeyHome,
    KeyEnd,
    KeyPageUp,
    KeyPageDown,
    KeyReturn = 0x500,
    KeyEscape,
    KeyTab,
    KeyBackspace,
    KeySpace,
    KeyInsert,
    KeyDelete,
};

// Modifier bits added to a key code (and given with mouse events).
enum Modifier : int {
    ModShift = 0x1000,
    ModCtrl = 0x2000,
    ModAlt = 0x4000,
};

enum MouseButton : int {
    ButtonLeft = 1,
    ButtonMiddle = 2,
    ButtonRight = 4,
};

// The engine's key code for a Qt key with its modifiers, 0 when the key has
// none (a character without a key of its own, such as a Chinese one).
int keyCode(int qtKey, Qt::KeyboardModifiers modifiers);
int modifierBits(Qt::KeyboardModifiers modifiers);
int buttonBits(Qt::MouseButtons buttons);

// The character code sent with a key press: the first UTF-16 unit of the
// key's text when it is printable, else 0.
int charCode(const QString &text, Qt::KeyboardModifiers modifiers);

// A list of rectangles in twips: "x, y, w, h; x, y, w, h; ...". Empty text or
// text that is not a rectangle list gives an empty list. A JSON object with a
// "rectangle" member (as some callbacks send) is read too.
QList<QRect> rectangles(const QByteArray &payload);
// True for the payload "EMPTY" that stands for the whole document.
bool isWholeDocument(const QByteArray &payload);

} // namespace LokEvents
