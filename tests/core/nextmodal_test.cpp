#include "modal.h"

#include <QDialog>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest-spi.h>

TEST(NextModal, AnswersTheModalWindowOfItsType)
{
    QString seen;
    onNextModal<QDialog>([&seen](QDialog *d) {
        seen = d->windowTitle();
        d->accept();
    });
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("title"));
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(seen, QStringLiteral("title"));
}

TEST(NextModal, FailsWhenNoneOfItsTypeCame)
{
    EXPECT_NONFATAL_FAILURE(
        {
            onNextModal<QMessageBox>([](QMessageBox *box) { box->accept(); }, 50);
            QDialog other; // modal, but not a message box
            QTimer::singleShot(200, &other, &QDialog::reject);
            other.exec();
        },
        "no modal QMessageBox came within 50 ms");
}
