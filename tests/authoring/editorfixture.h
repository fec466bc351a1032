#pragma once

#include "authoring/qaalternation.h"
#include "authoring/ui/headerpane.h"
#include "authoring/ui/qabodyeditor.h"
#include "authoring/ui/transcripteditor.h"
#include "core/clock.h"
#include "core/database.h"

#include "findchild.h"
#include "keyinput.h"
#include "qtprinters.h"
#include "testhome.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// A program folder with its database, a logged-in user, a fixed clock and a
// fresh run of the Enter alternation; opens editor windows as the user does.
class EditorFixture : public DatabaseTestHome
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseTestHome::SetUp());
        m_session->user.number = QStringLiteral("admin");
        QaAlternation::reset();
        Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
    }
    void TearDown() override
    {
        m_window.reset();
        TestHome::TearDown();
    }

    TranscriptEditor &openEditor(const QString &id = {}, EditorRequest::Mode mode = EditorRequest::Mode::New,
                                 EditorLinks *links = nullptr)
    {
        m_window = std::make_unique<TranscriptEditor>(*m_session, EditorRequest{id, mode}, links);
        EXPECT_TRUE(showActive(m_window.get()));
        return *m_window;
    }
    // Closes the window as the user does (the question is answered OK).
    void closeEditor()
    {
        if (m_window)
            m_window->close();
        m_window.reset();
    }

    QaBodyEditor *body() const { return m_window->body(); }
    HeaderPane *header() const { return m_window->header(); }
    // A control of the window by its name, as the user finds it.
    template <class T = QWidget> T *box(const char *name) const { return child<T>(m_window.get(), name); }
    QPushButton *button(const char *name) const { return box<QPushButton>(name); }
    // The text a box of the header shows.
    QString shown(const char *name) const
    {
        QWidget *w = box(name);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            return m->toPlainText();
        ADD_FAILURE() << name << " shows no text";
        return {};
    }
    void typeInto(const char *control, const QString &text)
    {
        QWidget *w = box(control);
        if (!w)
            return;
        w->setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        typeText(w, text);
    }
    // The three boxes a save needs.
    void fillRequired(const QString &idCard = QStringLiteral("11010519491231002X"))
    {
        typeInto("edtAJMC", QStringLiteral("关于与张三核实情况的笔录"));
        typeInto("edtXM", QStringLiteral("张三"));
        typeInto("edtSFZH", idCard);
    }
    void typeBody(const QString &text)
    {
        body()->setFocus();
        typeText(body(), text);
    }
    void clickSave() { QTest::mouseClick(button("btnSave"), Qt::LeftButton); }
    // Fills the required boxes, puts text into the body and saves; the id of the
    // saved row (empty when the save was refused).
    QString saveWithBody(const QString &text)
    {
        fillRequired();
        body()->setPlainText(text);
        clickSave();
        return m_window->currentRowId();
    }

    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        return Db::scalar(m_session->database(), sql, params);
    }

    std::unique_ptr<TranscriptEditor> m_window;
};
