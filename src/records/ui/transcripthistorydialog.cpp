/*
 * Lets the user look through the kept versions of one transcript, compare one with the current
 * text, print it or bring it back. reload() fills m_versions and the version grid in the same
 * order, so a grid row doubles as an index into m_versions. Selecting a row runs showChosen(),
 * which reads that version and the current transcript from the database and passes both to
 * showParticulars() and showBody(). Printing and restoring start from the selected row again and
 * use its entry id. A restore ends with another reload() and the restored() signal, so that the
 * owner can refresh its own list.
 */
#include "records/ui/transcripthistorydialog.h"

#include "authoring/transcriptstore.h"
#include "authoring/ui/editorhost.h"
#include "authoring/ui/transcripteditor.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/session.h"
#include "printing/ui/printpreviewdialog.h"
#include "printing/versionmark.h"
#include "records/linediff.h"
#include "records/versioncompare.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

void tell(const QString &text, MsgIcon icon)
{
    showMessage({u"提示"_s, text, icon, MsgButtons::Ok});
}

// Both grids are read-only and select whole rows, one at a time. chosenRow() relies on this when
// it takes the row of the first selected item as the answer.
QTableWidget *makeGrid(const char *name, const QStringList &titles, QWidget *parent)
{
    auto *grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// The row must exist already, so callers set the row count first. The grid takes ownership of the
// new items and deletes those they replace.
void setRow(QTableWidget *grid, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// What the list says a change did.
QString changeText(const TranscriptHistory::Version &v)
{
    // A deletion is answered first, since it is described without any field names. A restore names
    // the fields after its prefix, and an ordinary change gives the field names alone.
    if (v.action == TranscriptHistory::actionDeleted())
        return u"删除了笔录"_s;
    const QString fields = VersionCompare::captions(v.changedColumns);
    if (v.action == TranscriptHistory::actionRestored())
        return u"恢复为早先的版本："_s + fields;
    return fields;
}

// Turns one line of the comparison into an HTML block of its own. Removed and added lines carry a
// sign as well as a colour, and a kept line has a wide blank in place of the sign so that the
// texts stay roughly aligned.
QString bodyLine(const LineDiff::Line &l)
{
    // The text goes into markup, so its own special characters must be escaped: "a<b" becomes
    // "a&lt;b" and is shown as typed instead of being read as a tag.
    const QString text = l.text.toHtmlEscaped();
    switch (l.change) {
    case LineDiff::Change::Removed:
        return u"<div style=\"white-space:pre-wrap;background:#ffd8d8;color:#a00000;text-decoration:line-through\">－ "_s +
               text + u"</div>"_s;
    case LineDiff::Change::Added:
        return u"<div style=\"white-space:pre-wrap;background:#d8f3d8;color:#005a00\">＋ "_s + text + u"</div>"_s;
    case LineDiff::Change::Kept:
        break;
    }
    // Blanks of the text itself (the line indent) are kept as typed.
    return u"<div style=\"white-space:pre-wrap\">　 "_s + text + u"</div>"_s;
}

} // namespace

// The controls must exist before reload(), which writes to the grid, the label and the buttons.
// When the versions cannot be read, the message appears from within the constructor and the dialog
// is left with an empty list.
TranscriptHistoryDialog::TranscriptHistoryDialog(Session &session, EditorHost &editors, const QString &transcriptId,
                                                 QWidget *parent)
    : QDialog(parent), m_session(session), m_editors(editors), m_transcriptId(transcriptId)
{
    setObjectName(u"TfrmBLLS"_s);
    setWindowTitle(u"历史版本"_s);
    buildControls();
    resize(1000, 640);
    reload();
}

void TranscriptHistoryDialog::buildControls()
{
    m_currentLabel = new QLabel(this);
    m_currentLabel->setObjectName(u"lblCurrent"_s);
    m_versionGrid = makeGrid("grdVersions", {u"版本"_s, u"修改时间"_s, u"修改人"_s, u"修改的内容"_s}, this);
    // Connected before the first reload(), so that the row selected there already fills the
    // comparison.
    connect(m_versionGrid, &QTableWidget::itemSelectionChanged, this, &TranscriptHistoryDialog::showChosen);

    m_fieldGrid = makeGrid("grdFields", {u"项目"_s, u"所选版本"_s, u"当前版本"_s}, this);
    // The titles whole in the narrow pane before any version is chosen.
    m_fieldGrid->resizeColumnsToContents();
    m_body = new QTextEdit(this);
    m_body->setObjectName(u"txtBodyDiff"_s);
    m_body->setReadOnly(true);
    auto *compare = new QSplitter(Qt::Horizontal, this);
    compare->addWidget(m_fieldGrid);
    compare->addWidget(m_body);
    compare->setStretchFactor(1, 2);

    m_restoreButton = new QPushButton(u"恢复为此版本"_s, this);
    m_restoreButton->setObjectName(u"btnRestore"_s);
    connect(m_restoreButton, &QPushButton::clicked, this, &TranscriptHistoryDialog::restoreChosen);
    m_printButton = new QPushButton(u"打印此版本"_s, this);
    m_printButton->setObjectName(u"btnPrintVersion"_s);
    connect(m_printButton, &QPushButton::clicked, this, &TranscriptHistoryDialog::printChosen);
    auto *close = new QPushButton(u"关闭"_s, this);
    close->setObjectName(u"btnClose"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_printButton);
    buttons->addWidget(m_restoreButton);
    buttons->addWidget(close);
    // Enter on a chosen version previews it; restoring rewrites the current
    // transcript, so it is only ever a deliberate click.
    m_restoreButton->setAutoDefault(false);
    m_printButton->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_currentLabel);
    layout->addWidget(m_versionGrid, 1);
    layout->addWidget(compare, 2);
    layout->addLayout(buttons);
}

// The number of the current version is taken from the last entry and not from the count: with 4
// kept versions of which the newest is number 6, the label says 4 versions are kept and the
// current one is number 7. This needs the list to be ordered oldest first.
bool TranscriptHistoryDialog::reload()
{
    QString error;
    const auto list = TranscriptHistory::versions(m_session.database(), m_transcriptId, m_session.user.number, &error);
    // A failed read becomes an empty list, so the grid, label and buttons are brought to a
    // consistent empty state before the failure is reported below.
    m_versions = list.value_or(QList<TranscriptHistory::Version>());
    // This drops the selection too, which runs showChosen() without a row and empties the
    // comparison. m_versions has been replaced by then, so no row can be looked up in the old
    // list.
    m_versionGrid->clearContents();
    m_versionGrid->setRowCount(int(m_versions.size()));
    for (int i = 0; i < m_versions.size(); ++i) {
        const TranscriptHistory::Version &v = m_versions[i];
        setRow(m_versionGrid, i,
               {u"第%1版"_s.arg(v.number), v.changedAt.toString(u"yyyy-MM-dd HH:mm"_s), v.changedBy, changeText(v)});
    }
    m_versionGrid->resizeColumnsToContents();
    // The current version is the one after the newest kept.
    m_currentLabel->setText(
        m_versions.isEmpty()
            ? u"这份笔录没有历史版本。"_s
            : u"共保留%1个历史版本，当前为第%2版。"_s.arg(m_versions.size()).arg(m_versions.last().number + 1));
    // These go off before the newest row is selected, because that selection runs showChosen(),
    // which may switch them on again. After a failure or with no versions they stay off.
    m_restoreButton->setEnabled(false);
    m_printButton->setEnabled(false);
    if (!list) {
        tell(u"连接服务器失败，错误原因："_s + error, MsgIcon::Error);
        return false;
    }
    // The newest kept version is the one most often looked at: it is chosen
    // and compared at once, and the arrow keys move on from it.
    if (!m_versions.isEmpty()) {
        // Making the cell current also selects its row, so the comparison is filled during this
        // call.
        m_versionGrid->setCurrentCell(int(m_versions.size()) - 1, 0);
        m_versionGrid->scrollToItem(m_versionGrid->currentItem());
        m_versionGrid->setFocus();
    }
    return true;
}

// The selection holds an item for each cell of the row, and they all share one row number. Without
// a selection the result is -1, which the callers test for.
int TranscriptHistoryDialog::chosenRow() const
{
    const QList<QTableWidgetItem *> items = m_versionGrid->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
}

// The old comparison is removed and both buttons are switched off first, so that an early return
// never leaves another version's text or an active command beside the new selection.
void TranscriptHistoryDialog::showChosen()
{
    m_fieldGrid->setRowCount(0);
    m_body->clear();
    const int row = chosenRow();
    m_restoreButton->setEnabled(false);
    m_printButton->setEnabled(false);
    if (row < 0 || row >= m_versions.size())
        return;
    QString error;
    const auto chosen =
        TranscriptHistory::load(m_session.database(), m_versions[row].entryId, m_session.user.number, &error);
    if (!chosen) {
        tell(error, MsgIcon::Error);
        return;
    }
    // Beside the current row; a deleted transcript beside nothing.
    const auto current = TranscriptStore::load(m_session.database(), m_transcriptId, &error);
    // Without a current transcript the version is compared with a default-constructed one, so the
    // two show methods need no separate case for it.
    const Transcript now = current.value_or(Transcript());
    m_fieldGrid->setHorizontalHeaderLabels(
        {u"项目"_s, u"第%1版"_s.arg(m_versions[row].number), current ? u"当前版本"_s : u"（已删除）"_s});
    showParticulars(*chosen, now);
    showBody(*chosen, now);
    // Restoring is offered only when a current transcript was loaded; printing needs nothing but
    // the kept version.
    m_restoreButton->setEnabled(current.has_value());
    m_printButton->setEnabled(true);
}

// The version is loaded afresh by its entry id, since showChosen() keeps no copy. An enciphered
// version is refused before any preview is made.
void TranscriptHistoryDialog::printChosen()
{
    const int row = chosenRow();
    if (row < 0 || row >= m_versions.size())
        return;
    QString error;
    const auto chosen =
        TranscriptHistory::load(m_session.database(), m_versions[row].entryId, m_session.user.number, &error);
    if (!chosen) {
        tell(error, MsgIcon::Error);
        return;
    }
    if (chosen->enciphered) {
        tell(u"这个版本的谈话内容已加密，不能打印。"_s, MsgIcon::Error);
        return;
    }
    PreviewSource source;
    source.transcript = *chosen;
    source.version = m_versions[row].number;
    // The version as it is laid out by the style in force; no Word export,
    // which would carry no mark.
    auto *preview = new PrintPreviewDialog(m_session, source, nullptr, this);
    preview->setFootMark(VersionMark::text(m_versions[row].number, m_versions[row].changedAt));
    // open() returns at once while the preview is still showing, so the preview lives on the heap
    // and deletes itself when closed.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->open();
}

void TranscriptHistoryDialog::showParticulars(const Transcript &before, const Transcript &after)
{
    const QList<VersionCompare::Difference> diff = VersionCompare::particulars(before, after);
    // A span left from the note below would cover the second and third cells of the first
    // difference.
    m_fieldGrid->clearSpans();
    if (diff.isEmpty()) {
        // An empty grid would look as if nothing had been compared.
        m_fieldGrid->setRowCount(1);
        auto *note = new QTableWidgetItem(u"基本信息相同"_s);
        // Enabled but not selectable, so the note reads as a message and not as a row of data.
        note->setFlags(Qt::ItemIsEnabled);
        m_fieldGrid->setItem(0, 0, note);
        m_fieldGrid->setSpan(0, 0, 1, m_fieldGrid->columnCount());
        return;
    }
    m_fieldGrid->setRowCount(int(diff.size()));
    for (int i = 0; i < diff.size(); ++i)
        setRow(m_fieldGrid, i, {diff[i].caption, diff[i].before, diff[i].after});
    m_fieldGrid->resizeColumnsToContents();
}

void TranscriptHistoryDialog::showBody(const Transcript &before, const Transcript &after)
{
    // One enciphered side is enough to rule out a line comparison. If only one side is enciphered
    // the two count as different, whatever their texts say; if both are, the cipher texts decide.
    if (before.enciphered || after.enciphered) {
        // A locked body is kept as its cipher text: it can only be told equal or not.
        const bool same = before.enciphered == after.enciphered && before.cipherText == after.cipherText;
        m_body->setPlainText(same ? u"谈话内容已加密，与当前版本相同。"_s
                                  : u"谈话内容已加密，不能逐行比较；与当前版本不同。"_s);
        return;
    }
    QString html;
    // The same body is said so above its text, which is still shown to be read.
    if (before.paragraphs == after.paragraphs)
        html += u"<div style=\"color:#606060\">谈话内容相同</div>"_s;
    for (const LineDiff::Line &l : LineDiff::compare(before.paragraphs, after.paragraphs))
        html += bodyLine(l);
    m_body->setHtml(html);
}

// The checks run from cheap to final: a chosen row, no visible editor, then the user's consent.
// Only after these is the database changed.
void TranscriptHistoryDialog::restoreChosen()
{
    const int row = chosenRow();
    if (row < 0 || row >= m_versions.size())
        return;
    // There may be no editor at all, and one that exists but is hidden does not block the restore.
    const TranscriptEditor *editor = m_editors.openedEditor();
    if (editor && editor->isVisible()) {
        tell(u"请先关闭谈话笔录窗口！"_s, MsgIcon::Error);
        return;
    }
    const int number = m_versions[row].number;
    if (showMessage({u"提示"_s, u"确定要将笔录恢复为第%1版吗？当前的内容将作为一个历史版本保留。"_s.arg(number),
                     MsgIcon::Question, MsgButtons::OkCancel}) != MsgResult::Ok)
        return;
    QString error;
    if (!TranscriptHistory::restore(m_session.database(), m_versions[row].entryId, m_session.user.number, Clock::now(),
                                    &error)) {
        tell(u"恢复失败："_s + error, MsgIcon::Error);
        return;
    }
    tell(u"恢复成功"_s, MsgIcon::Information);
    // The list is read again before the signal goes out. The result is not tested, because the
    // transcript has been restored even if the list cannot be read, and listeners still have to
    // hear of it.
    reload();
    Q_EMIT restored(m_transcriptId);
}
