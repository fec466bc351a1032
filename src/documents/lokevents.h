#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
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
enum class Command {
    None,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    Undo,
    Redo,
    SelectAll,
    Copy,
    Cut,
    Paste,
    Bold,
    Italic,
    Underline
};
Command command(int qtKey, Qt::KeyboardModifiers modifiers);

// A list of rectangles in twips: "x, y, w, h; x, y, w, h; ...". Empty text or
// text that is not a rectangle list gives an empty list. A JSON object with a
// "rectangle" member (as some callbacks send) is read too.
QList<QRect> rectangles(const QByteArray &payload);
// True for the payload "EMPTY" that stands for the whole document.
bool isWholeDocument(const QByteArray &payload);

// A state the engine reports for one of its commands at the caret
// (".uno:Bold=true", ".uno:FontHeight=16", or the same as a JSON object with
// "commandName" and "state"). False for any other text.
struct CommandState
{
    QString command;
    QString value;
};
bool commandState(const QByteArray &payload, CommandState *state);
// Whether a state value means "on" ("true", "enabled") for a switch.
bool isOn(const QString &value);
// The page at the caret and the page count from the engine's page status
// ("Page 2 of 5", "第 2 页，共 5 页"): the first two numbers in it.
bool pageStatus(const QString &value, int *page, int *count);
// The font names of the engine's list of fonts (its command values of
// ".uno:CharFontName"), the official Chinese faces first.
QStringList fontNames(const QByteArray &commandValues);

// The arguments of the engine's commands that take one.
QByteArray fontNameArguments(const QString &family);
QByteArray fontHeightArguments(double points);

} // namespace LokEvents
