#include "core/ui/messageboxsink.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
        box.setDefaultButton(static_cast<QPushButton *>(yes));
        box.setEscapeButton(cancel);
        break;
    }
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
