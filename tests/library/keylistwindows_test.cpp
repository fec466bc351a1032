#include "findchild.h"
#include "library/ui/caseguidancedialog.h"
#include "library/ui/dictionarydialog.h"
#include "library/ui/lawlibrarydialog.h"
#include "library/ui/talktemplatedialog.h"

#include "core/gbkcodec.h"
#include "keyinput.h"
#include "testhome.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class KeyListWindow : public TestHome
{
protected:
    void TearDown() override
    {
        m_window.reset();
        TestHome::TearDown();
    }
    template <class W> W *open()
    {
        auto *w = KeyListDialog::create<W>(*m_session);
        m_window.reset(w);
        EXPECT_TRUE(showActive(w));
        return w;
    }
    void click(const QString &name) const
    {
        QTest::mouseClick(child<QPushButton>(m_window.get(), name), Qt::LeftButton);
    }
    QLineEdit *number() const { return child<QLineEdit>(m_window.get(), u"edtBH"_s); }
    QLineEdit *name() const { return child<QLineEdit>(m_window.get(), u"edtMC"_s); }
    QPlainTextEdit *text() const { return child<QPlainTextEdit>(m_window.get(), u"memText"_s); }
    void add(const QString &no, const QString &nm, const QString &body = {}) const
    {
        click(u"btnAdd"_s);
        typeText(number(), no);
        typeText(name(), nm);
        if (!body.isEmpty())
            text()->setPlainText(body);
        click(u"btnEdit"_s);
    }
    QStringList column(int c) const
    {
        auto *grid = child<QTableView>(m_window.get(), u"grdList"_s);
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out.append(grid->model()->index(r, c).data().toString());
        return out;
    }
    void selectRow(const QString &no) const
    {
        auto *grid = child<QTableView>(m_window.get(), u"grdList"_s);
        const int r = column(0).indexOf(no);
        ASSERT_GE(r, 0) << qPrintable(no);
        grid->setCurrentIndex(grid->model()->index(r, 0));
    }
    QByteArray fileBytes(const QString &rel) const
    {
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<KeyListDialog> m_window;
};

const QString kLaws = u"法律法规/zdxx.ini"_s;

} // namespace

TEST_F(KeyListWindow, LawWindowAddsLawWithItsTextAndRefusesDuplicates)
{
    open<LawLibraryDialog>();
    EXPECT_EQ(m_window->windowTitle(), u"法规管理"_s);
    EXPECT_EQ(column(0).first(), u"1"_s);
    EXPECT_EQ(name()->text(), u"【法律】"_s);
    EXPECT_TRUE(number()->isReadOnly());

    // A number or a name that is already listed is refused.
    const QByteArray before = fileBytes(kLaws);
    for (const auto &[no, nm] : {std::pair{u"101"_s, u"新法"_s}, std::pair{u"999"_s, u"中国共产党廉洁自律准则"_s}}) {
        add(no, nm);
        EXPECT_EQ(m_messages.lastText(), u"编号或名称重复，请确认！"_s);
        EXPECT_EQ(m_window->state(), RecordBrowserDialog::State::Insert);
        EXPECT_TRUE(number()->hasFocus());
        click(u"btnCancel"_s);
    }
    EXPECT_EQ(fileBytes(kLaws), before);

    add(u"104"_s, u"中华人民共和国公务员法"_s, u"第一条　为了规范公务员的管理。\n第二条　本法所称公务员。"_s);
    EXPECT_EQ(m_window->state(), RecordBrowserDialog::State::Browse);
    EXPECT_EQ(column(0).last(), u"104"_s); // appended at the end of the section
    EXPECT_EQ(fileBytes(u"法律法规/中华人民共和国公务员法.txt"_s),
              Gbk::encode(u"第一条　为了规范公务员的管理。\r\n第二条　本法所称公务员。\r\n"_s));
    // Browsing to it shows its text.
    selectRow(u"101"_s);
    EXPECT_TRUE(text()->toPlainText().contains(u"第一条"_s));
    selectRow(u"104"_s);
    EXPECT_EQ(text()->toPlainText(), u"第一条　为了规范公务员的管理。\n第二条　本法所称公务员。"_s);
}

TEST_F(KeyListWindow, EmptyFieldsAndUnusableNamesAreRefused)
{
    open<LawLibraryDialog>();
    add({}, u"无编号"_s);
    EXPECT_EQ(m_messages.lastText(), tableMessageText(1, u"编号"_s));
    click(u"btnCancel"_s);
    add(u"105"_s, {});
    EXPECT_EQ(m_messages.lastText(), tableMessageText(1, u"名称"_s));
    click(u"btnCancel"_s);
    // A name is also a file name in the library folder: it may not leave it.
    add(u"106"_s, u"../sys/zdxx"_s, u"x"_s);
    EXPECT_EQ(m_messages.lastText(), tableMessageText(12, u"名称"_s));
    EXPECT_FALSE(column(0).contains(u"106"_s));
}

TEST_F(KeyListWindow, EditSavesChangedTextAndAcceptsDuplicateNames)
{
    open<TalkTemplateDialog>();
    add(u"4"_s, u"函询谈话"_s, u"问：你收到函询了吗？\n答：收到了。"_s);
    const QString rel = u"提问模板/函询谈话.txt"_s;
    const QByteArray written = fileBytes(rel);
    ASSERT_EQ(written, Gbk::encode(u"问：你收到函询了吗？\r\n答：收到了。\r\n"_s));

    // Saving again with the text unchanged leaves the file byte for byte.
    selectRow(u"4"_s);
    click(u"btnEdit"_s);
    click(u"btnEdit"_s);
    EXPECT_EQ(fileBytes(rel), written);

    // A changed text is saved, in GBK with CR LF.
    selectRow(u"4"_s);
    click(u"btnEdit"_s);
    text()->setPlainText(u"问：另一个问题\n答：好的。"_s);
    click(u"btnEdit"_s);
    EXPECT_EQ(fileBytes(rel), Gbk::encode(u"问：另一个问题\r\n答：好的。\r\n"_s));
    selectRow(u"4"_s);
    EXPECT_EQ(text()->toPlainText(), u"问：另一个问题\n答：好的。"_s);

    // Editing to a name another entry uses is accepted.
    selectRow(u"4"_s);
    click(u"btnEdit"_s);
    name()->clear();
    typeText(name(), u"询问"_s);
    click(u"btnEdit"_s);
    EXPECT_EQ(m_window->state(), RecordBrowserDialog::State::Browse);
    EXPECT_EQ(column(1)[column(0).indexOf(u"4"_s)], u"询问"_s);
}

TEST_F(KeyListWindow, DeletingALawRemovesEntryAndFileButDictionaryOnlyTheKey)
{
    open<LawLibraryDialog>();
    const QString law = u"法律法规/中华人民共和国刑法（第八章 贪污贿赂罪）.txt"_s;
    ASSERT_TRUE(QFile::exists(path(law)));
    // Deleting a law asks first; "取消" keeps the entry and its text.
    selectRow(u"103"_s);
    m_messages.queueAnswer(MsgResult::Cancel);
    click(u"btnDelete"_s);
    ASSERT_FALSE(m_messages.texts().isEmpty());
    EXPECT_EQ(m_messages.lastText(),
              u"真的要删除吗？\n法规名称：中华人民共和国刑法（第八章 贪污贿赂罪）（编号：103）"_s);
    EXPECT_EQ(m_messages.shown().back().defaultButton, MsgDefault::Negative);
    EXPECT_TRUE(column(0).contains(u"103"_s));
    EXPECT_TRUE(QFile::exists(path(law)));
    selectRow(u"103"_s);
    click(u"btnDelete"_s);
    EXPECT_FALSE(column(0).contains(u"103"_s));
    EXPECT_FALSE(QFile::exists(path(law)));

    open<DictionaryDialog>();
    child<QComboBox>(m_window.get(), u"cmbSSLB"_s)->setCurrentText(u"性别"_s);
    const QStringList filesBefore = QDir(path(u"sys"_s)).entryList(QDir::Files);
    selectRow(u"2"_s);
    click(u"btnDelete"_s);
    EXPECT_EQ(column(1), QStringList{u"男"_s});
    EXPECT_EQ(dictionaryValues(m_session->paths.dictionaryFile(), u"性别"_s), QStringList{u"男"_s});
    EXPECT_EQ(QDir(path(u"sys"_s)).entryList(QDir::Files), filesBefore);
}

TEST_F(KeyListWindow, NumberBoxKeyFilter)
{
    struct Case
    {
        std::function<KeyListDialog *()> open;
        bool dotAccepted;
    };
    const QList<Case> cases{
        {[this] { return open<LawLibraryDialog>(); }, false},
        {[this] { return open<CaseGuidanceDialog>(); }, true},
        {[this] { return open<TalkTemplateDialog>(); }, true},
        {[this] { return open<DictionaryDialog>(); }, false},
    };
    for (const Case &c : cases) {
        KeyListDialog *w = c.open();
        click(u"btnAdd"_s);
        typeText(number(), u"1a.2"_s);
        EXPECT_EQ(number()->text(), c.dotAccepted ? u"1.2"_s : u"12"_s) << qPrintable(w->windowTitle());
    }
}

TEST_F(KeyListWindow, DictionaryOffersPickListsOnlyAndWritesToTheChosenCategory)
{
    // The shipped dictionary ends with the interviewer sections: the window
    // opens on the last pick list before them.
    open<DictionaryDialog>();
    auto *filter = child<QComboBox>(m_window.get(), u"cmbSSLB"_s);
    EXPECT_EQ(filter->currentText(), u"谈话地点"_s);
    for (const QString &hidden : interviewerDictionarySections())
        EXPECT_EQ(filter->findText(hidden), -1) << qPrintable(hidden);
    EXPECT_EQ(column(2).first(), u"谈话地点"_s);

    filter->setCurrentText(u"国籍"_s);
    EXPECT_EQ(column(1), (QStringList{u"中国"_s, u"其他"_s}));
    add(u"2"_s, u"无国籍"_s);
    EXPECT_EQ(m_messages.lastText(), u"编号或内容重复，请确认！"_s);
    click(u"btnCancel"_s);

    // A new entry goes to the category chosen in the entry box.
    click(u"btnAdd"_s);
    auto *category = child<QComboBox>(m_window.get(), u"cmbLB"_s);
    EXPECT_TRUE(category->isEnabled());
    category->setCurrentText(u"学历"_s);
    typeText(number(), u"10"_s);
    typeText(name(), u"在职研究生"_s);
    click(u"btnEdit"_s);
    EXPECT_EQ(dictionaryValues(m_session->paths.dictionaryFile(), u"学历"_s).last(), u"在职研究生"_s);
    EXPECT_EQ(dictionaryValues(m_session->paths.dictionaryFile(), u"国籍"_s).size(), 2);
    EXPECT_FALSE(category->isEnabled());
}

TEST_F(KeyListWindow, BrokenListFilesOpenWithWhatTheyHold)
{
    ASSERT_TRUE(Gbk::writeTextFile(path(u"类案指导/zdxx.ini"_s),
                                   u"垃圾行\r\n[典型类案]\r\n1=【甲】\r\n无等号\r\n101=某案\r\n101=重复\r\n"_s));
    open<CaseGuidanceDialog>();
    EXPECT_EQ(column(0), (QStringList{u"1"_s, u"101"_s}));
    EXPECT_EQ(column(1).last(), u"某案"_s);
    QFile::remove(path(u"类案指导/zdxx.ini"_s));
    click(u"btnAdd"_s);
    click(u"btnCancel"_s); // cancel reloads
    EXPECT_TRUE(column(0).isEmpty());
    add(u"1"_s, u"新案"_s, u"案情"_s);
    EXPECT_EQ(column(1), QStringList{u"新案"_s});
}
