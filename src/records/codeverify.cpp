#include "records/codeverify.h"

#include "authoring/transcripthistory.h"
#include "core/sqlhelpers.h"
#include "printing/checkcode.h"
#include "printing/versionmark.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace CodeVerify {

namespace {

constexpr int kCodeLength = 12;

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The transcript's title and owner: from its row, or once it is deleted
// from its last kept version. False when the database fails.
bool readTranscript(const QSqlDatabase &db, Result &r, QString *owner)
{
    QSqlQuery q(db);
    if (!Db::run(q, u"select ajmc,cuserno from thxx where id=?"_s, {r.transcriptId.toLongLong()}, &r.error))
        return false;
    r.transcriptExists = q.next();
    if (!r.transcriptExists) {
        q.finish();
        if (!Db::run(q, u"select ajmc,cuserno from thxx_ls where thxx_id=? order by bbh desc"_s,
                     {r.transcriptId.toLongLong()}, &r.error))
            return false;
        if (!q.next())
            return true;
    }
    r.title = text(q.value(0));
    *owner = text(q.value(1));
    if (r.transcriptExists) {
        r.currentVersion = TranscriptHistory::currentVersion(db, r.transcriptId, &r.error);
        if (r.currentVersion <= 0)
            return false;
    }
    return true;
}

// Whether the page as printed ends in the mark of a kept version (the mark is
// the last line of the foot; the page text is kept without blanks).
bool isKeptVersionPrint(const QString &pageText, int version)
{
    const QString mark = QString(VersionMark::text(version, QDateTime())).remove(u' ');
    QStringList lines = pageText.split(u'\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return !lines.isEmpty() && QString(lines.last()).remove(u' ').startsWith(mark);
}

// Only whether the code is known and current stays for a user who may not
// see the transcript.
void hideParticulars(Result &r)
{
    r.transcriptId.clear();
    r.transcriptNo.clear();
    r.title.clear();
    r.version = 0;
    r.page = 0;
    r.issuedAt = {};
    r.issuedBy.clear();
    r.currentVersion = 0;
    r.pageText.clear();
}

// The pieces of a line between separators: every blank that a typed code may
// hold (as CheckCode::fromTyped skips them, the full-width space among
// them), commas, semicolons, enumeration commas and colons.
QStringList piecesOf(const QString &line)
{
    static const QString marks = u",;，；、：:"_s;
    QStringList out;
    QString piece;
    for (const QChar c : line) {
        if (!c.isSpace() && !marks.contains(c)) {
            piece += c;
            continue;
        }
        if (!piece.isEmpty())
            out << piece;
        piece.clear();
    }
    if (!piece.isEmpty())
        out << piece;
    return out;
}

} // namespace

QStringList splitTyped(const QString &typed)
{
    QStringList out;
    for (QString line : typed.split(u'\n')) {
        line.replace(u"校验码"_s, u" "_s);
        QString pending;    // the characters of the code being read
        QStringList pieces; // its pieces as typed
        auto flush = [&] {
            if (pending.size() == kCodeLength) {
                out << pieces.join(u' ');
            } else if (pending.size() % kCodeLength == 0 && !pending.isEmpty()) {
                for (qsizetype i = 0; i < pending.size(); i += kCodeLength)
                    out << pending.mid(i, kCodeLength);
            } else if (!pieces.isEmpty()) {
                out << pieces.join(u' ');
            }
            pending.clear();
            pieces.clear();
        };
        for (const QString &piece : piecesOf(line)) {
            pending += QString(piece).remove(u'-');
            pieces << piece;
            if (pending.size() >= kCodeLength)
                flush();
        }
        flush();
    }
    return out;
}

Result lookUp(const QSqlDatabase &db, const QByteArray &secret, const QString &typed, const QString &userNo)
{
    Result r;
    r.typed = typed.trimmed();
    r.code = CheckCode::fromTyped(typed);
    if (r.code.isEmpty())
        return r;
    QSqlQuery q(db);
    if (!Db::run(q, u"select thxx_id,AJBH,bbh,ym,ymnr,qfsj,qfyh from thxx_jym where jym=?"_s, {r.code}, &r.error) ||
        !q.next())
        return r;
    r.transcriptId = text(q.value(0));
    r.transcriptNo = text(q.value(1));
    r.version = q.value(2).toInt();
    r.page = q.value(3).toInt();
    r.pageText = q.value(4).toString();
    r.issuedAt = Db::fromDbDateTime(q.value(5));
    r.issuedBy = text(q.value(6));
    q.finish();
    // The register proves nothing by itself: the code must follow from the
    // row with this installation's secret.
    if (secret.isEmpty() || CheckCode::code(secret, r.transcriptNo, r.version, r.page, r.pageText) != r.code) {
        Result unknown;
        unknown.typed = r.typed;
        unknown.code = r.code;
        return unknown;
    }
    r.known = true;
    QString owner;
    if (!readTranscript(db, r, &owner)) {
        Result failed;
        failed.typed = r.typed;
        failed.code = r.code;
        failed.error = r.error;
        return failed;
    }
    r.current = r.transcriptExists && r.version == r.currentVersion;
    r.keptVersionPrint = isKeptVersionPrint(r.pageText, r.version);
    r.particularsShown = TranscriptHistory::maySee(owner, userNo);
    if (!r.particularsShown)
        hideParticulars(r);
    return r;
}

QString verdict(const Result &r)
{
    if (r.code.isEmpty())
        return u"不是校验码。校验码为12个字符：数字2至9和除I、O以外的大写字母，如 ABCD-EFGH-JKMN。"_s;
    if (!r.error.isEmpty())
        return u"无法查询："_s + r.error;
    if (!r.known)
        return u"未知的校验码。本系统没有签发过这个校验码：页面不是本系统打印的，或已被改动，或校验码抄写有误。"_s;
    if (r.current)
        return u"有效，是该笔录的当前版本。"_s;
    if (!r.transcriptExists)
        return u"有效，但该笔录已删除。"_s;
    if (r.keptVersionPrint && r.particularsShown)
        return u"有效，但不是当前版本：这是第%1版的历史版本打印件，当前为第%2版。"_s.arg(r.version).arg(
            r.currentVersion);
    if (r.keptVersionPrint)
        return u"有效，但不是当前版本：这是历史版本的打印件。"_s;
    if (r.particularsShown)
        return u"有效，但不是当前版本：笔录在打印后已修改，当前为第%1版。"_s.arg(r.currentVersion);
    return u"有效，但不是当前版本：笔录在打印后已修改。"_s;
}

QString brief(const Result &r)
{
    if (r.code.isEmpty())
        return u"不是校验码"_s;
    if (!r.error.isEmpty())
        return u"无法查询"_s;
    if (!r.known)
        return u"未知的校验码"_s;
    if (r.current)
        return u"有效，当前版本"_s;
    if (!r.transcriptExists)
        return u"有效，笔录已删除"_s;
    if (r.particularsShown)
        return u"有效，旧版本（现为第%1版）"_s.arg(r.currentVersion);
    return u"有效，旧版本"_s;
}

QString describe(const Result &r)
{
    const QString shownCode = r.code.isEmpty() ? u"“"_s + r.typed + u"”"_s : CheckCode::printed(r.code);
    QStringList lines{u"校验码 "_s + shownCode + u"："_s + verdict(r)};
    if (!r.known)
        return lines.join(u'\n');
    if (!r.particularsShown) {
        lines << u"只有笔录的制作人和管理员可以查看笔录及其页面内容。"_s;
        return lines.join(u'\n');
    }
    lines << u"笔录编号："_s + r.transcriptNo << u"笔录名称："_s + r.title
          << u"版本：第%1版　页码：第%2页"_s.arg(r.version).arg(r.page)
          << u"打印：%1，用户 %2"_s.arg(r.issuedAt.toString(u"yyyy-MM-dd HH:mm"_s), r.issuedBy) << u"页面内容："_s
          << r.pageText;
    return lines.join(u'\n');
}

} // namespace CodeVerify
