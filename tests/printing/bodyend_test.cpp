#include "core/utilities.h"
#include "printing/bodyend.h"
#include "printing/transcriptprint.h"
#include "testhome.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace Printing;

// The end of the printed text: the signature lines stay with text on their
// page, and empty lines between the text and the signatures are closed.
class BodyEndTest : public TestHome
{
protected:
    void setStyle(const QString &key, const QString &value)
    {
        ASSERT_TRUE(writeIni(path(u"sys/dysz.ini"_s), u"笔录内容设置"_s, key, value));
    }

    // A talk of `lines` printed lines, one short question or answer each.
    static Transcript talkOf(int lines)
    {
        Transcript t;
        t.category = u"谈话笔录"_s;
        t.count = u"1"_s;
        t.subject.name = u"张三"_s;
        for (int i = 0; i < lines; ++i)
            t.paragraphs << (i % 2 ? u"答：第%1行。"_s : u"问：第%1行。"_s).arg(i + 1);
        return t;
    }

    TranscriptPages compose(int lines)
    {
        TranscriptPages p = composeTranscript(m_home, talkOf(lines));
        EXPECT_TRUE(p.ok) << p.error.toStdString();
        return p;
    }

    static bool isText(const BodyLine &line) { return line.text.contains(u"第"_s) && line.text.contains(u"行"_s); }
    static bool isSignature(const BodyLine &line)
    {
        return line.text.contains(u"签名"_s) || line.text.startsWith(u"以上"_s);
    }
};

// For every length of talk across three pages: the text comes out whole and
// in order, the four signature lines stand together on one page that holds
// text too (at its foot for 末页尾部, right after the text for 内容尾部), and
// "（以下空白）" closes the text exactly when empty lines stand between.
TEST_F(BodyEndTest, SignaturesNeverStandAloneAndTheTextIsClosed)
{
    for (const QString &position : {u"末页尾部"_s, u"内容尾部"_s}) {
        setStyle(u"thnr_qm_wz"_s, position);
        const int firstPage = compose(1).result.firstPageLines;
        ASSERT_GT(firstPage, 8);
        for (int lines = 1; lines <= firstPage + 2 * 22 + 2; ++lines) {
            SCOPED_TRACE(position.toStdString() + " " + std::to_string(lines) + " lines");
            const TranscriptPages p = compose(lines);
            QStringList text;
            int signaturePage = -1, marks = 0;
            for (const Page &page : p.result.model.pages) {
                int textOnPage = 0, signaturesOnPage = 0;
                for (qsizetype i = 0; i < page.body.size(); ++i) {
                    const BodyLine &line = page.body[i];
                    if (isText(line)) {
                        text << line.text;
                        ++textOnPage;
                        EXPECT_EQ(signaturePage, -1) << "text after the signatures";
                    } else if (isSignature(line)) {
                        ++signaturesOnPage;
                    } else if (line.text == PageCompose::closingMark()) {
                        ++marks;
                        ASSERT_GT(i, 0);
                        EXPECT_TRUE(isText(page.body[i - 1])) << "the mark follows the last line of text";
                        EXPECT_TRUE(position == u"末页尾部");
                    } else {
                        EXPECT_TRUE(line.text.trimmed().isEmpty()) << line.text.toStdString();
                    }
                }
                if (signaturesOnPage > 0) {
                    EXPECT_EQ(signaturesOnPage, 4);
                    EXPECT_GT(textOnPage, 0) << "signatures alone on page " << page.number;
                    signaturePage = page.number;
                }
                EXPECT_TRUE(textOnPage > 0 || signaturesOnPage > 0) << "page " << page.number << " is empty";
            }
            EXPECT_EQ(text.size(), lines);
            for (qsizetype i = 0; i < text.size(); ++i)
                EXPECT_TRUE(text[i].contains(u"第%1行"_s.arg(i + 1))) << text[i].toStdString();
            EXPECT_EQ(signaturePage, int(p.result.model.pages.size()));

            const QList<BodyLine> &last = p.result.model.pages.last().body;
            const bool gap = !isText(last[last.size() - 5]);
            if (position == u"末页尾部") {
                EXPECT_EQ(last.back().row.bottom(), kRuledPageHeight);
                EXPECT_EQ(marks, gap ? 1 : 0);
            } else {
                EXPECT_FALSE(gap);
                EXPECT_EQ(marks, 0);
            }
        }
    }
}

TEST_F(BodyEndTest, TheSwitchAndTheSignatureOnEveryPage)
{
    // Shipped on: the first empty line after the text says so.
    TranscriptPages p = compose(5);
    const QList<BodyLine> *body = &p.result.model.pages.last().body;
    ASSERT_GT(body->size(), 6);
    EXPECT_EQ(body->at(5).text, PageCompose::closingMark());
    EXPECT_FALSE(body->at(5).justify);
    EXPECT_EQ(body->at(5).row.top(), body->at(4).row.bottom());

    setStyle(u"thnr_yxkb"_s, u"0"_s);
    p = compose(5);
    body = &p.result.model.pages.last().body;
    EXPECT_TRUE(body->at(5).text.trimmed().isEmpty());

    // On every page: the last page's free rows above the foot rows are closed,
    // a page the text fills is not.
    setStyle(u"thnr_yxkb"_s, u"1"_s);
    setStyle(u"thnr_qm_wz"_s, u"每页尾部"_s);
    const int firstPage = compose(1).result.firstPageLines;
    for (int lines : {3, firstPage - 4, firstPage - 5, firstPage - 4 + 18, firstPage + 2}) {
        SCOPED_TRACE(lines);
        p = compose(lines);
        int marks = 0;
        for (const Page &page : p.result.model.pages)
            for (const BodyLine &line : page.body)
                marks += line.text == PageCompose::closingMark() ? 1 : 0;
        const QList<BodyLine> &last = p.result.model.pages.last().body;
        const qsizetype textOnLast = std::count_if(last.begin(), last.end(), isText);
        const bool full = textOnLast == (p.result.model.pages.size() == 1 ? firstPage - 4 : 22 - 4);
        EXPECT_EQ(marks, full ? 0 : 1);
        if (!full) {
            qsizetype at = 0;
            while (isText(last[at]))
                ++at;
            EXPECT_EQ(last[at].text, PageCompose::closingMark());
        }
    }

    // Signatures right after the text leave nothing to close.
    setStyle(u"thnr_qm_wz"_s, u"内容尾部"_s);
    p = compose(5);
    EXPECT_TRUE(isSignature(p.result.model.pages.last().body.at(5)));
}
