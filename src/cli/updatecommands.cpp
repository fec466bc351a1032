#include "updatecommands.h"

#include "admin/update.h"
#include "core/gbkcodec.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int fail(const QString &text)
{
    std::fputs((text + u'\n').toUtf8().constData(), stderr);
    return 1;
}

void print(const QString &text)
{
    std::fputs((text + u'\n').toUtf8().constData(), stdout);
}

} // namespace

int generateUpdateKey(const QStringList &files)
{
    if (files.size() != 1)
        return fail(u"usage: qindral-cli keygen PRIVATE.pem"_s);
    QByteArray pem;
    QString publicKey, error;
    if (!Update::generateKey(&pem, &publicKey, &error))
        return fail(error);
    QFile file(files.first());
    // The private key is readable by its owner only, and never replaces a key.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(u"cannot create %1: %2"_s.arg(file.fileName(), file.errorString()));
    if (file.write(pem) != pem.size() || !file.flush())
        return fail(u"cannot write %1: %2"_s.arg(file.fileName(), file.errorString()));
    print(u"public key: %1"_s.arg(publicKey));
    return 0;
}

int signUpdate(const QString &keyFile, const QString &version, const QStringList &files)
{
    if (keyFile.isEmpty() || version.isEmpty() || files.size() != 1)
        return fail(u"usage: qindral-cli sign-update --key PRIVATE.pem --version V FOLDER"_s);
    QFile key(keyFile);
    if (!key.open(QIODevice::ReadOnly))
        return fail(u"cannot read %1: %2"_s.arg(keyFile, key.errorString()));
    const QByteArray pem = key.readAll();
    QString error;
    Update::Description description;
    if (!Update::describeFolder(files.first(), version, &description, &error))
        return fail(error);
    const QByteArray text = Update::signDescription(description, pem, &error);
    if (text.isEmpty())
        return fail(error);
    const QString target = QDir(files.first()).filePath(Update::descriptionFileName());
    if (!Gbk::writeFileAtomically(target, text, &error))
        return fail(error);
    print(u"%1: version %2, %3 files, %4 bytes, public key %5"_s.arg(
        target, version, QString::number(description.files.size()), QString::number(description.totalBytes()),
        Update::publicKeyOf(pem, &error)));
    return 0;
}
