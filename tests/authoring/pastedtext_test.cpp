// Text pasted into the transcript editor from other programs: control
// characters never reach the stored row (where they would make every record
// file of the transcript unreadable), and a single-line box stays on one line.
#include "editorfixture.h"

#include "core/transcriptfields.h"
#include "records/recordexchange.h"
#include "records/recordxml.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PastedTextTest : public EditorFixture
{
protected:
    static void paste(QWidget *w, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    }
    QString column(const QString &name, const QString &id)
    {
        return scalar(u"select "_s + name + u" from thxx where id=?"_s, {id.toLongLong()}).toString();
    }
};

TEST_F(PastedTextTest, ControlCharactersAndLineBreaksOfSingleLineBoxesAreNotStored)
{
    openEditor();
    fillRequired();
    auto *place = child<QComboBox>(m_window.get(), u"edtTHDD"_s);
    ASSERT_NE(place, nullptr);
    place->lineEdit()->selectAll();
    paste(place->lineEdit(), u"第一\r\n谈话室\x07"_s);
    body()->setPlainText(u"问：型号？\n"_s);
    body()->moveCursor(QTextCursor::End);
    paste(body(), u"答：型号为\x0bTL-WN725N\x0c，\x07见附件。"_s);
    clickSave();
    EXPECT_EQ(m_messages.lastText(), u"保存成功"_s);
    const QString id = m_window->currentRowId();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(column(u"thdd"_s, id), u"第一谈话室"_s);
    EXPECT_EQ(column(u"thnr"_s, id), u"问：型号？\r\n答：型号为TL-WN725N，见附件。\r\n"_s);
}

// A row that holds such characters from before (an older version, another
// program) still gives a record that every reader takes.
TEST_F(PastedTextTest, ARecordIsNeverWrittenWithCharactersXmlCannotCarry)
{
    Transcript t;
    t.title = u"标题\x07"_s;
    t.place = u"谈话室"_s;
    t.setBodyText(u"问：甲\x0b乙\r\n答：丙\x00丁"_s);
    QString error;
    const QByteArray xml = RecordXml::write(t, &error);
    ASSERT_FALSE(xml.isEmpty()) << error.toStdString();
    const std::optional<Transcript> back =
        RecordXml::read(xml, {m_session->paths.filePath(u"sys/record.xsd"_s)}, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->title, u"标题"_s);
    EXPECT_EQ(back->bodyText(), u"问：甲乙\r\n答：丙丁"_s);
}

} // namespace
