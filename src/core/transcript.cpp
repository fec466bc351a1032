#include "core/transcript.h"

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
}

QString Transcript::bodyText() const
{
    return paragraphs.join(kLineEnd);
}

void Transcript::setBodyText(const QString &text)
{
    paragraphs = text.isEmpty() ? QStringList() : text.split(kLineEnd);
}

QString Transcript::storedBody() const
{
    return enciphered ? cipherText : bodyText();
}

void Transcript::setStoredBody(const QString &stored)
{
    if (enciphered) {
        cipherText = stored;
        paragraphs.clear();
    } else {
        cipherText.clear();
        setBodyText(stored);
    }
}
