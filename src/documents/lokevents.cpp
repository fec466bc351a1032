#include "documents/lokevents.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace LokEvents {

int modifierBits(Qt::KeyboardModifiers modifiers)
{
    int bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= ModShift;
    if (modifiers & Qt::ControlModifier)
        bits |= ModCtrl;
    if (modifiers & Qt::AltModifier)
        bits |= ModAlt;
    return bits;
}

int buttonBits(Qt::MouseButtons buttons)
{
    int bits = 0;
    if (buttons & Qt::LeftButton)
        bits |= ButtonLeft;
    if (buttons & Qt::MiddleButton)
        bits |= ButtonMiddle;
    if (buttons & Qt::RightButton)
        bits |= ButtonRight;
    return bits;
}

static int bareKeyCode(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return KeyA + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return KeyNum0 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return KeyF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Down:
        return KeyDown;
    case Qt::Key_Up:
        return KeyUp;
    case Qt::Key_Left:
        return KeyLeft;
    case Qt::Key_Right:
        return KeyRight;
    case Qt::Key_Home:
        return KeyHome;
    case Qt::Key_End:
        return KeyEnd;
    case Qt::Key_PageUp:
        return KeyPageUp;
    case Qt::Key_PageDown:
        return KeyPageDown;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyReturn;
    case Qt::Key_Escape:
        return KeyEscape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return KeyTab;
    case Qt::Key_Backspace:
        return KeyBackspace;
    case Qt::Key_Space:
        return KeySpace;
    case Qt::Key_Insert:
        return KeyInsert;
    case Qt::Key_Delete:
        return KeyDelete;
    default:
        return 0;
    }
}

int keyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const int code = bareKeyCode(qtKey);
    if (code == 0)
        return 0;
    // Shift+Tab arrives as Backtab with the shift already in the key.
    return code | modifierBits(qtKey == Qt::Key_Backtab ? modifiers | Qt::ShiftModifier : modifiers);
}

int charCode(const QString &text, Qt::KeyboardModifiers modifiers)
{
    if (text.isEmpty() || (modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return 0;
    const QChar c = text.at(0);
    if (c == u'\r' || c == u'\n')
        return 13;
    if (c == u'\t')
        return 9;
    if (!c.isPrint() && !c.isHighSurrogate())
        return 0;
    return c.unicode();
}

Command command(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool shift = mods == Qt::ShiftModifier;
    if ((ctrl || ctrlShift) && (qtKey == Qt::Key_Plus || qtKey == Qt::Key_Equal))
        return Command::ZoomIn;
    if (ctrl && qtKey == Qt::Key_Minus)
        return Command::ZoomOut;
    if (ctrl && qtKey == Qt::Key_0)
        return Command::ZoomReset;
    if (ctrl && qtKey == Qt::Key_Z)
        return Command::Undo;
    if ((ctrl && qtKey == Qt::Key_Y) || (ctrlShift && qtKey == Qt::Key_Z))
        return Command::Redo;
    if (ctrl && qtKey == Qt::Key_A)
        return Command::SelectAll;
    if (ctrl && (qtKey == Qt::Key_C || qtKey == Qt::Key_Insert))
        return Command::Copy;
    if ((ctrl && qtKey == Qt::Key_X) || (shift && qtKey == Qt::Key_Delete))
        return Command::Cut;
    if ((ctrl && qtKey == Qt::Key_V) || (shift && qtKey == Qt::Key_Insert))
        return Command::Paste;
    if (ctrl && qtKey == Qt::Key_B)
        return Command::Bold;
    if (ctrl && qtKey == Qt::Key_I)
        return Command::Italic;
    if (ctrl && qtKey == Qt::Key_U)
        return Command::Underline;
    return Command::None;
}

QList<QRect> rectangles(const QByteArray &payload)
{
    QByteArray text = payload.trimmed();
    if (text.startsWith('{')) {
        const QJsonObject object = QJsonDocument::fromJson(text).object();
        text = object.value(QStringLiteral("rectangle")).toString().toUtf8();
    }
    QList<QRect> result;
    if (text.isEmpty() || text == "EMPTY")
        return result;
    for (const QByteArray &one : text.split(';')) {
        const QList<QByteArray> parts = one.split(',');
        if (parts.size() < 4)
            return {};
        int values[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            values[i] = parts.at(i).trimmed().toInt(&ok);
            if (!ok)
                return {};
        }
        if (values[2] < 0 || values[3] < 0)
            return {};
        result.append(QRect(values[0], values[1], values[2], values[3]));
    }
    return result;
}

bool isWholeDocument(const QByteArray &payload)
{
    return payload.trimmed().startsWith("EMPTY");
}

bool commandState(const QByteArray &payload, CommandState *state)
{
    const QByteArray text = payload.trimmed();
    if (text.startsWith('{')) {
        const QJsonObject object = QJsonDocument::fromJson(text).object();
        const QString command = object.value(QStringLiteral("commandName")).toString();
        if (!command.startsWith(QStringLiteral(".uno:")))
            return false;
        const QJsonValue value = object.value(QStringLiteral("state"));
        state->command = command;
        state->value = value.isString() ? value.toString()
                       : value.isBool() ? QString::fromLatin1(value.toBool() ? "true" : "false")
                                        : QString::number(value.toDouble());
        return true;
    }
    const qsizetype equals = text.indexOf('=');
    if (!text.startsWith(".uno:") || equals < 0)
        return false;
    state->command = QString::fromUtf8(text.left(equals));
    state->value = QString::fromUtf8(text.mid(equals + 1));
    return true;
}

bool isOn(const QString &value)
{
    return value == QStringLiteral("true") || value == QStringLiteral("enabled");
}

bool pageStatus(const QString &value, int *page, int *count)
{
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QRegularExpressionMatchIterator it = number.globalMatch(value);
    int found[2] = {0, 0};
    for (int &n : found) {
        if (!it.hasNext())
            return false;
        n = it.next().captured().toInt();
    }
    if (found[0] < 1 || found[1] < found[0])
        return false;
    *page = found[0];
    *count = found[1];
    return true;
}

QStringList fontNames(const QByteArray &commandValues)
{
    const QJsonObject object = QJsonDocument::fromJson(commandValues).object();
    QStringList names = object.value(QStringLiteral("commandValues")).toObject().keys();
    names.sort(Qt::CaseInsensitive);
    // The faces the documents are written in come first, whether or not the
    // engine lists them under these names.
    const QStringList official = {QStringLiteral("仿宋_GB2312"), QStringLiteral("方正小标宋简体"),
                                  QStringLiteral("宋体"),        QStringLiteral("黑体"),
                                  QStringLiteral("楷体_GB2312"), QStringLiteral("仿宋")};
    for (const QString &name : official)
        names.removeAll(name);
    return official + names;
}

QByteArray fontNameArguments(const QString &family)
{
    QJsonObject value{{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("value"), family}};
    return QJsonDocument(QJsonObject{{QStringLiteral("CharFontName.FamilyName"), value}})
        .toJson(QJsonDocument::Compact);
}

QByteArray fontHeightArguments(double points)
{
    QJsonObject value{{QStringLiteral("type"), QStringLiteral("float")}, {QStringLiteral("value"), points}};
    return QJsonDocument(QJsonObject{{QStringLiteral("FontHeight.Height"), value}}).toJson(QJsonDocument::Compact);
}

} // namespace LokEvents
