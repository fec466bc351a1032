#include "documents/ui/documentrequestpage.h"

#include "core/database.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/filedialogs.h"
#include "documents/ui/documenttemplatedialog.h"
#include "documents/ui/documentwindow.h"
#include "documents/ui/personsearchpane.h"
#include "library/keyliststore.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kTemplateColumns = 4;
constexpr int kBusyNoteMs = 2000;
} // namespace

DocumentRequestPage::DocumentRequestPage(Session &session, DocumentViewFactory viewFactory, QWidget *parent)
    : QWidget(parent), m_session(session), m_viewFactory(std::move(viewFactory))
{
    setObjectName(u"TfrmCQBG"_s);
    setWindowTitle(u"文书呈请"_s);
    auto *outer = new QVBoxLayout(this);
    m_persons = new PersonSearchPane(session, u"查询条件（查询需要呈请文书的对象）"_s, this);
    outer->addWidget(m_persons, 1);

    m_templateGroup = new QGroupBox(u"文书模板列表"_s, this);
    m_templateGroup->setObjectName(u"grpTemplates"_s);
    m_templateGrid = new QGridLayout(m_templateGroup);
    m_templates = new QButtonGroup(this);
    outer->addWidget(m_templateGroup);

    auto *bar = new QHBoxLayout;
    auto button = [this, bar](const QString &name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    QPushButton *request = button(u"btnCQ"_s, u"呈请文书(&M)"_s, u"呈请文书模板列表内的文书"_s);
    QPushButton *other = button(u"btnCQOther"_s, u"呈请其他文书(&O)"_s, u"呈请文书模板列表外的文书"_s);
    QPushButton *manage = button(u"btnManage"_s, u"管理文书模版"_s, u"添加修改文书模板类别及内容"_s);
    m_busyLabel = new QLabel(u"正在生成文件，请稍后..."_s, this);
    m_busyLabel->setObjectName(u"lblBusy"_s);
    m_busyLabel->hide();
    bar->addWidget(m_busyLabel);
    bar->addStretch(1);
    outer->addLayout(bar);
    auto *note =
        new QLabel(u"注：呈请文书时请先选择人员，然后选择文书模板，再点击“呈请文书”按钮，如文书不在文书模板列表内,"
                   "点击“呈请其他文书”按钮。"_s,
                   this);
    note->setObjectName(u"lblNote"_s);
    note->setWordWrap(true);
    outer->addWidget(note);

    connect(m_persons, &PersonSearchPane::searchRequested, this, &DocumentRequestPage::search);
    connect(m_persons, &PersonSearchPane::personClicked, this, [this](int id, const QString &number) {
        m_personId = id;
        m_personNumber = number;
    });
    connect(m_persons, &PersonSearchPane::personDoubleClicked, this, [this](int id) { m_personId = id; });
    connect(request, &QPushButton::clicked, this, &DocumentRequestPage::requestDocument);
    connect(other, &QPushButton::clicked, this, &DocumentRequestPage::requestOtherDocument);
    connect(manage, &QPushButton::clicked, this, &DocumentRequestPage::manageTemplates);

    reloadTemplates();
    search();
}

void DocumentRequestPage::search()
{
    QString error;
    m_personId = 0;
    m_personNumber.clear();
    if (!m_persons->search(&error))
        failAndClose(Db::failureReason(error));
}

void DocumentRequestPage::failAndClose(const QString &error)
{
    showFailure(error);
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void DocumentRequestPage::reloadTemplates()
{
    for (QAbstractButton *b : m_templates->buttons()) {
        m_templates->removeButton(b);
        delete b;
    }
    const auto list =
        KeyList::readList(LibraryFiles::indexFile(m_session.paths.programFolder, Library::DocumentTemplates),
                          LibraryFiles::sectionName(Library::DocumentTemplates));
    int index = 0;
    for (const KeyList::Entry &e : list) {
        auto *radio = new QRadioButton(e.value, m_templateGroup);
        radio->setObjectName(u"rbTemplate%1"_s.arg(index));
        m_templates->addButton(radio, index);
        m_templateGrid->addWidget(radio, index / kTemplateColumns, index % kTemplateColumns);
        ++index;
    }
}

QStringList DocumentRequestPage::templateNames() const
{
    QStringList names;
    for (QAbstractButton *b : m_templates->buttons())
        names << b->text();
    return names;
}

bool DocumentRequestPage::hasPerson()
{
    if (m_persons->rowCount() == 0 || m_personNumber.isEmpty()) {
        showMessage({u"提示"_s, u"请先选择人员，然后选择文书模板！"_s, MsgIcon::Error, MsgButtons::Ok});
        return false;
    }
    return true;
}

void DocumentRequestPage::requestDocument()
{
    if (!hasPerson())
        return;
    QAbstractButton *chosen = m_templates->checkedButton();
    if (!chosen) {
        showMessage({u"提示"_s, u"请选择文书模板！"_s, MsgIcon::Error, MsgButtons::Ok});
        return;
    }
    openDocumentWindow(chosen->text().trimmed());
}

void DocumentRequestPage::requestOtherDocument()
{
    if (!hasPerson())
        return;
    const QString file = FileDialogs::getOpenFileName(this, u"选择文件"_s, QString(), u"文件 (*.doc *.docx *.wps)"_s);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    openDocumentWindow(QFileInfo(file).absoluteFilePath());
}

void DocumentRequestPage::openDocumentWindow(const QString &templateName)
{
    auto *window = new DocumentWindow(m_session, m_viewFactory, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!window->openTemplate(templateName, m_personNumber)) {
        delete window;
        return;
    }
    window->exec();
    m_busyLabel->show();
    QTimer::singleShot(kBusyNoteMs, m_busyLabel, &QWidget::hide);
}

void DocumentRequestPage::manageTemplates()
{
    auto *window = KeyListDialog::create<DocumentTemplateDialog>(m_session, this);
    execBrowsingWindow(window);
    reloadTemplates();
}
