#include "core/ui/messageboxsink.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>

namespace {

// The window manager puts the caption in the title bar beside its icon and
// buttons: a box as narrow as its text ("保存成功") showed "..." for "提示".
// The box is made wide enough for the caption, and never narrower than a
// readable minimum.
void keepCaptionVisible(QMessageBox &box, const QString &caption)
{
    const int width = std::max(kMessageBoxMinimumWidth, box.fontMetrics().horizontalAdvance(caption) + 160);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace

MsgResult MessageBoxSink::show(const MessageRequest &request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    switch (request.icon) {
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    QAbstractButton *yes = nullptr;
    QAbstractButton *no = nullptr;
    QAbstractButton *ok = nullptr;
    QAbstractButton *cancel = nullptr;
    // The default button also has the focus, so Enter and Space both press it.
    const bool negative = request.defaultButton == MsgDefault::Negative;
    switch (request.buttons) {
    case MsgButtons::Ok:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.setDefaultButton(static_cast<QPushButton *>(ok));
        break;
    case MsgButtons::YesNo:
        yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(static_cast<QPushButton *>(negative ? no : yes));
        box.setEscapeButton(no);
        break;
    case MsgButtons::OkCancel:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(static_cast<QPushButton *>(negative ? cancel : ok));
        box.setEscapeButton(cancel);
        break;
    case MsgButtons::YesNoCancel:
        yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(static_cast<QPushButton *>(negative ? no : yes));
        box.setEscapeButton(cancel);
        break;
    }
    keepCaptionVisible(box, request.caption); // last: the box lays itself out anew at each change
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == yes)
        return MsgResult::Yes;
    if (clicked && clicked == ok)
        return MsgResult::Ok;
    if (clicked && clicked == no)
        return MsgResult::No;
    if (request.buttons == MsgButtons::YesNo)
        return MsgResult::No;
    return request.buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
}
