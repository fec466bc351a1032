#include "app/mainwindow.h"

#include "app/backgroundpicture.h"
#include "app/mainentries.h"
#include "app/programwindows.h"
#include "core/session.h"
#include "core/ui/changepassworddialog.h"
#include "core/ui/shellopen.h"
#include "core/ui/windowfit.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kGroupTranscripts = u"笔录管理"_s;
const QString kGroupDocuments = u"文书管理"_s;
const QString kGroupSystem = u"系统管理"_s;

QToolButton *navButton(QWidget *parent, const QString &text, const QIcon &icon, const QString &objectName, bool header)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(text);
    b->setIcon(icon);
    b->setIconSize(QSize(20, 20));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(header ? 36 : 30);
    b->setAutoRaise(true);
    // A disabled entry, header or not, is drawn in the dimmed colour and does not light up.
    const QString own =
        header
            ? u"QToolButton{color:white;font-weight:bold;text-align:left;padding-left:8px;border:1px solid transparent;}"_s
            : u"QToolButton{color:#e8f0fa;text-align:left;padding-left:26px;border:1px solid transparent;}"_s;
    // The entry that has the keyboard focus is framed, so that Tab and Space can be followed.
    b->setStyleSheet(own + u"QToolButton:hover:enabled{background:#2f6db3;}QToolButton:disabled{color:#8da3bf;}"
                           u"QToolButton:focus{border:1px dotted white;background:#2a62a6;}"_s);
    return b;
}

// The logo: an emblem drawn once (a red seal with the program's initial).
QPixmap logoPixmap()
{
    QPixmap pm(44, 44);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xc8, 0x32, 0x32));
    p.setPen(QPen(QColor(0xf5, 0xd7, 0x6e), 2));
    p.drawEllipse(QRectF(2, 2, 40, 40));
    QFont f = p.font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xf5, 0xd7, 0x6e));
    p.drawText(QRectF(2, 2, 40, 40), Qt::AlignCenter, u"Q"_s);
    return pm;
}

} // namespace

MainWindow::MainWindow(Session &session, ProgramWindows &windows, QWidget *parent)
    : QWidget(parent), m_session(session), m_windows(windows)
{
    setObjectName(u"TfrmMainNew"_s);
    setWindowTitle(u"Qindral"_s);
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildTitle());
    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    // The entries scroll where the screen is too low for all of them.
    auto *navigation = new QScrollArea(this);
    navigation->setObjectName(u"scrNavigation"_s);
    navigation->setFrameShape(QFrame::NoFrame);
    navigation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    navigation->setWidgetResizable(true);
    navigation->setWidget(buildNavigation());
    navigation->setFixedWidth(navigation->widget()->minimumWidth());
    navigation->setStyleSheet(u"QScrollArea{background:#1f4e8c;}"_s);
    body->addWidget(navigation);
    body->addWidget(buildPageArea(), 1);
    outer->addLayout(body, 1);

    fitWindowToScreen(this, QSize(1200, 680));
}

MainWindow::~MainWindow() = default;

QWidget *MainWindow::buildTitle()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(u"pnlTitle"_s);
    panel->setStyleSheet(
        u"#pnlTitle{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #b52626,stop:1 #d94a3a);}"_s);
    panel->setFixedHeight(72);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 6, 12, 6);

    m_logoButton = new QToolButton(panel);
    m_logoButton->setObjectName(u"btnLogo"_s);
    m_logoButton->setIcon(QIcon(logoPixmap()));
    m_logoButton->setIconSize(QSize(44, 44));
    m_logoButton->setAutoRaise(true);
    m_logoButton->setToolTip(u"首页"_s);
    connect(m_logoButton, &QToolButton::clicked, this, &MainWindow::openHomePage);
    row->addWidget(m_logoButton);

    m_titleLabel = new QLabel(m_session.unit.name, panel);
    m_titleLabel->setObjectName(u"lblTitle"_s);
    QFont f = m_titleLabel->font();
    f.setFamilies({u"宋体"_s, u"SimSun"_s, u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s});
    f.setPointSize(titlePointSize(m_session.unit.name));
    f.setBold(true);
    m_titleLabel->setFont(f);
    m_titleLabel->setStyleSheet(u"color:white;"_s);
    row->addWidget(m_titleLabel, 1);

    // Who is logged in, so that nobody works on under another's name.
    m_userLabel = new QLabel(u"当前用户：%1（%2）"_s.arg(m_session.user.name, m_session.user.number), panel);
    m_userLabel->setObjectName(u"lblLoginUser"_s);
    m_userLabel->setStyleSheet(u"color:white;"_s);
    row->addWidget(m_userLabel, 0, Qt::AlignBottom);

    auto makeTop = [&](QToolButton *&button, const QString &name, const QString &text, QStyle::StandardPixmap icon) {
        button = new QToolButton(panel);
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(text);
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        // White on the red panel; lit by a tint of the panel itself (the
        // style's own light hover face would leave white text on white).
        button->setStyleSheet(u"QToolButton{color:white;border:none;border-radius:4px;padding:2px;}"
                              "QToolButton:hover{background:rgba(0,0,0,80);}"
                              "QToolButton:pressed{background:rgba(0,0,0,100);}"
                              "QToolButton:focus{border:1px solid rgba(255,255,255,210);}"_s);
        row->addWidget(button, 0, Qt::AlignTop);
    };
    makeTop(m_lockButton, u"btnLock"_s, u"系统锁定"_s, QStyle::SP_BrowserStop);
    makeTop(m_passwordButton, u"btnPassword"_s, u"密码修改"_s, QStyle::SP_DialogResetButton);
    makeTop(m_helpButton, u"btnHelp"_s, u"系统帮助"_s, QStyle::SP_DialogHelpButton);
    connect(m_lockButton, &QToolButton::clicked, this, &MainWindow::lockProgram);
    connect(m_passwordButton, &QToolButton::clicked, this, &MainWindow::changePassword);
    connect(m_helpButton, &QToolButton::clicked, this, &MainWindow::openHelp);
    return panel;
}

QWidget *MainWindow::buildNavigation()
{
    auto *column = new QFrame(this);
    column->setObjectName(u"pnlNavigation"_s);
    column->setStyleSheet(u"#pnlNavigation{background:#1f4e8c;}"_s);
    column->setFixedWidth(190);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(1);

    const QHash<QString, QString> headerNames{
        {kGroupTranscripts, u"btnGroupBL"_s}, {kGroupDocuments, u"btnGroupWS"_s}, {kGroupSystem, u"btnGroupXT"_s}};
    const QHash<QString, QStyle::StandardPixmap> headerIcons{{kGroupTranscripts, QStyle::SP_DirIcon},
                                                             {kGroupDocuments, QStyle::SP_DirClosedIcon},
                                                             {kGroupSystem, QStyle::SP_ComputerIcon}};
    QString currentGroup;
    for (const MainEntry &e : mainEntries()) {
        if (!e.group.isEmpty() && e.group != currentGroup) {
            auto *header = navButton(column, e.group, style()->standardIcon(headerIcons.value(e.group)),
                                     headerNames.value(e.group), true);
            const QString group = e.group;
            connect(header, &QToolButton::clicked, this, [this, group] { toggleGroup(group); });
            layout->addWidget(header);
            m_buttons.insert(e.group, header);
        }
        currentGroup = e.group;
        auto *b = navButton(column, e.caption, style()->standardIcon(e.icon), e.objectName, e.group.isEmpty());
        if (m_windows.hasEntryWindow(e.entry)) {
            b->setToolTip(e.caption);
        } else {
            b->setEnabled(false);
            b->setToolTip(u"尚未提供"_s);
        }
        const Entry entry = e.entry;
        connect(b, &QToolButton::clicked, this, [this, entry] { openEntry(entry); });
        layout->addWidget(b);
        m_buttons.insert(e.caption, b);
        if (!e.group.isEmpty())
            m_groupItems[e.group].append(b);
    }
    layout->addStretch();

    // Transcript and document entries start hidden, the system entries shown.
    setGroupShown(kGroupTranscripts, false);
    setGroupShown(kGroupDocuments, false);
    setGroupShown(kGroupSystem, true);
    return column;
}

QWidget *MainWindow::buildPageArea()
{
    auto *area = new QWidget(this);
    area->setObjectName(u"pnlPages"_s);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    m_tab = new QTabBar(area);
    m_tab->setObjectName(u"tabPages"_s);
    m_tab->addTab(homePageCaption());
    m_stack = new QStackedWidget(area);
    m_stack->setObjectName(u"stkPages"_s);
    m_stack->setFrameShape(QFrame::StyledPanel);
    m_background = new BackgroundPicture(m_session.paths.programFolder, m_stack);
    m_stack->addWidget(m_background);
    layout->addWidget(m_tab, 0, Qt::AlignLeft);
    layout->addWidget(m_stack, 1);
    return area;
}

void MainWindow::setGroupShown(const QString &group, bool shown)
{
    m_groupShown[group] = shown;
    for (QToolButton *b : m_groupItems.value(group))
        b->setVisible(shown);
}

void MainWindow::toggleGroup(const QString &group)
{
    if (group == kGroupTranscripts) {
        setGroupShown(kGroupTranscripts, !m_groupShown.value(kGroupTranscripts));
        setGroupShown(kGroupDocuments, false);
    } else if (group == kGroupDocuments) {
        setGroupShown(kGroupDocuments, !m_groupShown.value(kGroupDocuments));
        setGroupShown(kGroupTranscripts, false);
    } else {
        setGroupShown(kGroupTranscripts, false);
        setGroupShown(kGroupDocuments, false);
        setGroupShown(kGroupSystem, true);
    }
}

QWidget *MainWindow::currentPage() const
{
    return m_stack->currentWidget();
}

QString MainWindow::tabCaption() const
{
    return m_tab->tabText(0);
}

void MainWindow::dock(QWidget *page, const QString &pageName)
{
    page->show();
    m_stack->setCurrentWidget(page);
    m_tab->setTabText(0, pageName);
}

void MainWindow::openHomePage()
{
    if (!m_homePage) {
        m_homePage = m_windows.makeHomePage(m_stack);
        m_stack->addWidget(m_homePage);
    }
    dock(m_homePage, homePageCaption());
}

void MainWindow::openEntry(Entry entry)
{
    const MainEntry &e = mainEntry(entry);
    if (e.kind != OpenKind::Docked) {
        m_windows.showEntryWindow(entry);
        return;
    }
    QPointer<QWidget> page = m_pages.value(entry);
    if (!page) {
        page = m_windows.makeEntryWindow(entry, m_stack);
        if (!page)
            return;
        page->setWindowFlags(Qt::Widget);
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        m_stack->addWidget(page);
        m_pages.insert(entry, page);
    }
    dock(page, e.pageName);
}

void MainWindow::lockProgram()
{
    m_windows.lockProgram();
}

void MainWindow::changePassword()
{
    auto *window = new ChangePasswordDialog(m_session, this);
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    window->show();
}

void MainWindow::openHelp()
{
    const QString chm = m_session.paths.filePath(u"help.chm"_s);
    openForUser(QFile::exists(chm) ? chm : m_session.paths.filePath(u"help.txt"_s));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The program ends only once every other window has closed.
    if (m_windows.requestEnd(this))
        event->accept();
    else
        event->ignore();
}
