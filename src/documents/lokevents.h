#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <Qt>

// Translation between Qt's input events and the word-processing engine's
// (LibreOfficeKit) event codes, and parsing of the texts its callbacks carry.
namespace LokEvents {

// Key codes of the engine (its toolkit's key numbers).
constexpr int KeyNum0 = 0x100;
constexpr int KeyA = 0x200;
constexpr int KeyF1 = 0x300;
constexpr int KeyDown = 0x400;
constexpr int KeyUp = 0x401;
constexpr int KeyLeft = 0x402;
constexpr int KeyRight = 0x403;
constexpr int KeyHome = 0x404;
constexpr int KeyEnd = 0x405;
constexpr int KeyPageUp = 0x406;
constexpr int KeyPageDown = 0x407;
constexpr int KeyReturn = 0x500;
constexpr int KeyEscape = 0x501;
constexpr int KeyTab = 0x502;
constexpr int KeyBackspace = 0x503;
constexpr int KeySpace = 0x504;
constexpr int KeyInsert = 0x505;
constexpr int KeyDelete = 0x506;

// Modifier bits added to a key code (and given with mouse events).
constexpr int ModShift = 0x1000;
constexpr int ModCtrl = 0x2000;
constexpr int ModAlt = 0x4000;

// Mouse button bits.
constexpr int ButtonLeft = 1;
constexpr int ButtonMiddle = 2;
constexpr int ButtonRight = 4;

// The engine's key code for a Qt key with its modifiers, 0 when the key has
// none (a character without a key of its own, such as a Chinese one).
int keyCode(int qtKey, Qt::KeyboardModifiers modifiers);
int modifierBits(Qt::KeyboardModifiers modifiers);
int buttonBits(Qt::MouseButtons buttons);

// The character code sent with a key press: the first UTF-16 unit of the
// key's text when it is printable, else 0.
int charCode(const QString &text, Qt::KeyboardModifiers modifiers);

// What a key with its modifiers asks of the document view beyond typing.
enum class Command { None, ZoomIn, ZoomOut, ZoomReset, Undo, Redo, SelectAll, Copy, Cut, Paste };
Command command(int qtKey, Qt::KeyboardModifiers modifiers);

// A list of rectangles in twips: "x, y, w, h; x, y, w, h; ...". Empty text or
// text that is not a rectangle list gives an empty list. A JSON object with a
// "rectangle" member (as some callbacks send) is read too.
QList<QRect> rectangles(const QByteArray &payload);
// True for the payload "EMPTY" that stands for the whole document.
bool isWholeDocument(const QByteArray &payload);

} // namespace LokEvents
