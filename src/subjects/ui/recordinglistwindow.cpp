#include "subjects/ui/recordinglistwindow.h"

#include "core/database.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/rowgridview.h"
#include "core/ui/shellopen.h"
#include "core/ui/widgettools.h"
#include "subjects/recordingfiles.h"
#include "subjects/ui/burnsettingsdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

enum Column { IdColumn, StartColumn, EndColumn, FileColumn, ColumnCount };

QString shownTime(const QString &stored)
{
    const QDateTime t = Db::fromDbDateTime(stored);
    return t.isValid() ? t.toString(u"yyyy-MM-dd HH:mm:ss"_s) : stored;
}

} // namespace

bool RecordingListWindow::showTranscript(const QString &transcriptNo)
{
    QString error;
    if (!load(transcriptNo, &error)) {
        showFailure(error);
        return false;
    }
    m_grid->setFocus();
    return true;
}

RecordingListWindow::RecordingListWindow(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(u"TfrmLYLX_CX"_s);
    setWindowTitle(u"录音录像文件"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto *layout = new QVBoxLayout(this);
    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({u"id"_s, u"开始时间"_s, u"结束时间"_s, u"文件"_s});
    m_grid = new RowGridView(this);
    m_grid->setObjectName(u"grdFiles"_s);
    m_grid->setModel(m_model);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false); // Tab leaves the grid for the commands
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setColumnHidden(IdColumn, true);
    fitGridColumns(m_grid, {StartColumn, EndColumn}, FileColumn);
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    auto addButton = [this, buttons](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(addButton(u"btnBurn"_s, u"一键刻盘"_s), &QPushButton::clicked, this, &RecordingListWindow::burnDisc);
    connect(addButton(u"btnBrowse"_s, u"浏览文件"_s), &QPushButton::clicked, this, &RecordingListWindow::browseFolder);
    connect(addButton(u"btnBurnSettings"_s, u"刻盘程序设置"_s), &QPushButton::clicked, this,
            &RecordingListWindow::openBurnSettings);
    buttons->addStretch();
    connect(addButton(u"btnExit"_s, u"退出(&X)"_s), &QPushButton::clicked, this, &QDialog::close);
    layout->addLayout(buttons);

    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { playRow(index.row()); });
    resize(560, 360);
}

RecordingListWindow::~RecordingListWindow() = default;

bool RecordingListWindow::load(const QString &transcriptNo, QString *error)
{
    QSqlDatabase db = m_session.database();
    if (!db.isValid() || !db.isOpen()) {
        *error = m_session.connection.unavailableReason();
        return false;
    }
    QList<RecordingFiles::Row> rows;
    if (!RecordingFiles::list(db, transcriptNo, &rows, error))
        return false;
    m_transcriptNo = transcriptNo;
    m_model->removeRows(0, m_model->rowCount());
    for (const RecordingFiles::Row &r : rows) {
        QList<QStandardItem *> items{new QStandardItem(QString::number(r.id)), new QStandardItem(shownTime(r.start)),
                                     new QStandardItem(shownTime(r.end)), new QStandardItem(r.file)};
        items[FileColumn]->setToolTip(r.file);
        m_model->appendRow(items);
    }
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, StartColumn));
    return true;
}

bool RecordingListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_grid->currentIndex().isValid()) {
            playRow(m_grid->currentIndex().row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RecordingListWindow::playRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QString stored = m_model->item(row, FileColumn)->text();
    const QString file = RecordingFiles::absoluteFile(m_session.paths.programFolder, stored);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        showMessage({u"提示"_s, u"录像文件不存在：\n"_s + (stored.isEmpty() ? u"（未记录文件）"_s : stored),
                     MsgIcon::Warning, MsgButtons::Ok});
        return;
    }
    if (!openWithDefaultProgram(file))
        showMessage({u"提示"_s, u"无法播放录像文件，请检查是否安装了视频播放程序：\n"_s + file, MsgIcon::Warning,
                     MsgButtons::Ok});
}

void RecordingListWindow::burnDisc()
{
    const QString program = m_session.unit.discBurnProgram.trimmed();
    if (RecordingFiles::checkBurnProgram(program) != RecordingFiles::BurnProgram::Ready) {
        openBurnSettings();
        return;
    }
    if (!RecordingFiles::startBurnProgram(program))
        showMessage({u"提示"_s, u"刻盘程序启动失败：\n"_s + program, MsgIcon::Warning, MsgButtons::Ok});
}

void RecordingListWindow::browseFolder()
{
    const QString folder = recordingFolder(m_session.paths.programFolder);
    QDir().mkpath(folder);
    openForUser(folder);
}

void RecordingListWindow::openBurnSettings()
{
    BurnSettingsDialog settings(m_session, this);
    settings.exec();
}
