#include "printing/ui/signaturepanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

SignaturePanel::SignaturePanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlSignature"));
    setFrameShape(QFrame::StyledPanel);
    QFont big = font();
    big.setPointSize(22);
    m_sentenceEdit = new QLineEdit(this);
    m_sentenceEdit->setObjectName(QStringLiteral("edtQMTS"));
    m_dateEdit = new QLineEdit(this);
    m_dateEdit->setObjectName(QStringLiteral("edtQMRQ"));
    // Boxes without labels on the panel: named for a screen reader.
    m_sentenceEdit->setAccessibleName(QStringLiteral("签字确认语"));
    m_dateEdit->setAccessibleName(QStringLiteral("签字日期"));
    for (QLineEdit *e : {m_sentenceEdit, m_dateEdit}) {
        e->setFont(big);
        e->setAlignment(Qt::AlignRight);
    }
    auto *save = new QLabel(QStringLiteral("<a href=\"#\">保存签名设置</a>"), this);
    save->setObjectName(QStringLiteral("lblSaveSignature"));
    connect(save, &QLabel::linkActivated, this, &SignaturePanel::saveRequested);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_sentenceEdit);
    layout->addWidget(m_dateEdit);
    layout->addWidget(save, 0, Qt::AlignRight);
}

QString SignaturePanel::sentence() const
{
    return m_sentenceEdit->text();
}

void SignaturePanel::setSentence(const QString &sentence)
{
    m_sentenceEdit->setText(sentence);
}

void SignaturePanel::setDateLine(const QString &dateLine)
{
    m_dateEdit->setText(dateLine);
}
