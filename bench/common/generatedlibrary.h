#pragma once

#include "core/gbkcodec.h"
#include "library/keyliststore.h"

#include <QDir>
#include <QString>
#include <QStringList>

// A law library of generated Chinese text (GBK) in a program folder: entries
// named "法规0", "法规1" ..., each of articles "第N条" cycling through a few
// sentences until it holds about entryBytes bytes, and the key list naming them.
struct GeneratedLibrary
{
    QStringList files; // the entries' files, in index order
    QStringList names;
};

inline GeneratedLibrary writeGeneratedLibrary(const QString &programFolder, int entries, qsizetype entryBytes)
{
    using namespace Qt::StringLiterals;
    GeneratedLibrary out;
    QDir().mkpath(LibraryFiles::folder(programFolder, ::Library::Laws));
    const QStringList sentences{
        u"国家工作人员利用职务上的便利，索取他人财物的，或者非法收受他人财物，为他人谋取利益的，是受贿罪。"_s,
        u"监察机关应当依法履行监督、调查、处置职责，对所有行使公权力的公职人员进行监察。"_s,
        u"党组织和党员违反党章和其他党内法规，违反国家法律法规，应当受到纪律追究。"_s,
        u"挪用公款归个人使用，进行非法活动的，或者挪用公款数额较大、进行营利活动的，处五年以下有期徒刑。"_s,
        u"公职人员有违法行为的，监察机关可以依法给予警告、记过、记大过、降级、撤职、开除的政务处分。"_s,
    };
    QString list = u"[法规类别]\r\n1=【法律】\r\n"_s;
    for (int i = 0; i < entries; ++i) {
        const QString name = u"法规%1"_s.arg(i);
        QString text;
        for (int article = 1; text.size() * 2 < entryBytes; ++article)
            text += u"第"_s + QString::number(article) + u"条　"_s + sentences[(i + article) % sentences.size()] +
                    u"\r\n"_s;
        const QString file = LibraryFiles::entryFile(programFolder, ::Library::Laws, name);
        Gbk::writeTextFile(file, text);
        out.files.append(file);
        out.names.append(name);
        list += u"1%1=%2\r\n"_s.arg(QString::number(100000 + i), name);
    }
    Gbk::writeTextFile(LibraryFiles::indexFile(programFolder, ::Library::Laws), list);
    return out;
}
