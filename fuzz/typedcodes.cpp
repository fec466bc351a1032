// Check codes typed or pasted into 校验笔录 and handed to "qindral-cli verify":
// the text split into codes and each code read as printed. The input is used
// twice: as the typed text itself, and as the recipe of a list of codes that
// are printed, typed in one of the ways people type them and split again.
#include "fuzzinput.h"

#include "printing/checkcode.h"
#include "records/codeverify.h"

#include <QStringList>

namespace {

// A code read from a piece is empty or 12 characters of the alphabet, and
// reads the same once printed.
QString readCode(const QString &piece)
{
    const QString code = CheckCode::fromTyped(piece);
    if (code.isEmpty())
        return code;
    FuzzInput::expect(code.size() == 12);
    for (const QChar c : code)
        FuzzInput::expect(CheckCode::alphabet().contains(c));
    FuzzInput::expect(CheckCode::fromTyped(CheckCode::printed(code)) == code);
    FuzzInput::expect(CheckCode::fromTyped(code.toLower()) == code);
    return code;
}

QStringList codesOf(const QStringList &pieces)
{
    QStringList out;
    for (const QString &piece : pieces) {
        FuzzInput::expect(!piece.isEmpty());
        const QString code = readCode(piece);
        if (!code.isEmpty())
            out << code;
    }
    return out;
}

// Byte by byte from the input; zero once it is used up.
struct Recipe
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
};

// A code as someone types it from paper.
QString typedForm(const QString &code, uint8_t how)
{
    switch (how % 5) {
    case 0:
        return CheckCode::printed(code);
    case 1:
        return CheckCode::printed(code).toLower();
    case 2:
        return code;
    case 3:
        return code.mid(0, 4) + u' ' + code.mid(4, 4) + u' ' + code.mid(8, 4);
    default:
        return QStringLiteral("校验码：") + CheckCode::printed(code);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input as typed text.
    const QString text = QString::fromUtf8(FuzzInput::bytes(data, size));
    const QStringList pieces = CodeVerify::splitTyped(text);
    const QStringList codes = codesOf(pieces);
    // Text that reads as one code as a whole (nothing but its characters,
    // blanks and dashes) gives that code and no other.
    const QString whole = CheckCode::fromTyped(text);
    if (!whole.isEmpty() && !text.contains(u'\n'))
        FuzzInput::expect(codes == QStringList{whole});

    // The input as a list of codes, printed and typed again.
    static const QString separators[] = {
        QStringLiteral("\n"),   QStringLiteral(","),  QStringLiteral(";"),      QStringLiteral(" "),
        QStringLiteral("，"),   QStringLiteral("；"), QStringLiteral("、"),     QStringLiteral("\t"),
        QStringLiteral("\r\n"), QStringLiteral(", "), QStringLiteral("\u3000"), QStringLiteral(" \n "),
    };
    Recipe recipe{data, size};
    const int count = recipe.next() % 6;
    QStringList expected;
    QString typed;
    for (int i = 0; i < count; ++i) {
        QString code;
        for (int k = 0; k < 12; ++k)
            code += CheckCode::alphabet().at(recipe.next() % 32);
        expected << code;
        if (i > 0)
            typed += separators[recipe.next() % std::size(separators)];
        typed += typedForm(code, recipe.next());
    }
    FuzzInput::expect(codesOf(CodeVerify::splitTyped(typed)) == expected);
    return 0;
}
