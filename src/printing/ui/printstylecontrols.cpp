#include "printing/ui/printstylecontrols.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

namespace {

// A combo box whose list, when it opens, is as wide as its widest item, so
// that a box narrower than its texts still lets every text be read.
class WideListComboBox : public QComboBox
{
public:
    void showPopup() override
    {
        view()->setMinimumWidth(view()->sizeHintForColumn(0) + 2 * view()->frameWidth() + 24);
        QComboBox::showPopup();
    }
};

} // namespace

namespace {

QStringList choicesFor(const QString &key)
{
    if (key.endsWith(u"_align")) {
        if (key == u"gdnr_align")
            return {u"自动编排"_s, u"自定义"_s};
        return {u"居左"_s, u"居中"_s, u"居右"_s, u"自定义"_s};
    }
    if (key == u"thcs_style")
        return {u"不显示"_s, u"阿拉伯数字[1]"_s, u"中文数字[一]"_s};
    if (key == u"thnr_gs")
        return {u"带虚线"_s, u"带实线"_s, u"空白"_s};
    if (key == u"thnr_sj")
        return {u"无"_s, u"悬挂缩进"_s, u"首行缩进"_s};
    if (key == u"thnr_qm_wz")
        return {u"不显示"_s, u"内容尾部"_s, u"每页尾部"_s, u"末页尾部"_s};
    if (key == u"footer_ym_wz")
        return {u"右下角"_s, u"右上角"_s, u"自定义"_s};
    return {};
}

// Page number styles: the shown item and its stored code.
const QList<QPair<QString, QString>> &pageNumberStyles()
{
    static const QList<QPair<QString, QString>> styles = {{u"显示第X页码值、共X页码值"_s, u"3"_s},
                                                          {u"只显示第X页码值"_s, u"1"_s},
                                                          {u"只显示共X页码值"_s, u"2"_s},
                                                          {u"不显示第X页码值、共X页码值"_s, u"0"_s}};
    return styles;
}

QStringList chineseFontNames()
{
    QStringList names = {u"宋体"_s, u"仿宋"_s, u"黑体"_s, u"楷体"_s};
    for (const QString &f : QFontDatabase::families()) {
        if (!f.isEmpty() && f.at(0).unicode() >= 0x80 && !names.contains(f))
            names << f;
    }
    return names;
}

} // namespace

bool isEditedStyleKey(const PrintStyleKey &k)
{
    static const QStringList notEdited = {u"pagewidth"_s,        u"pageheight"_s,     u"blmc_topline"_s,
                                          u"blmc_topline_top"_s, u"gdnr_topline"_s,   u"gdnr_topline_top"_s,
                                          u"thnr_hs"_s,          u"thnr_linespace"_s, u"footer_fgx"_s,
                                          u"dyqmts"_s,           u"gdnr_blsy_hs"_s,   u"dcthnrqz"_s};
    return !notEdited.contains(QString::fromUtf16(k.key));
}

QWidget *makeStyleControl(const PrintStyleKey &k)
{
    const QString key = QString::fromUtf16(k.key);
    QWidget *w = nullptr;
    switch (k.type) {
    case StyleValueType::Flag:
        w = new QCheckBox;
        w->setObjectName(u"chk_"_s + key);
        break;
    case StyleValueType::Integer:
    case StyleValueType::Decimal:
    case StyleValueType::Text: {
        auto *e = new QLineEdit;
        if (k.type == StyleValueType::Integer)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d*"_s), e));
        else if (k.type == StyleValueType::Decimal)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d*\\.?\\d*"_s), e));
        w = e;
        w->setObjectName(u"edt_"_s + key);
        break;
    }
    default: {
        // The page-number box is narrower than its longest item: its list
        // opens wide enough to read every item, and its tooltip names the
        // chosen one.
        QComboBox *c = key == u"footer_ym_gs" ? new WideListComboBox : new QComboBox;
        if (key == u"footer_ym_gs") {
            for (const auto &s : pageNumberStyles())
                c->addItem(s.first, s.second);
            QObject::connect(c, &QComboBox::currentTextChanged, c, [c](const QString &t) { c->setToolTip(t); });
            c->setToolTip(c->currentText());
        } else if (k.type == StyleValueType::FontName) {
            c->setEditable(true);
            c->addItems(chineseFontNames());
        } else if (k.type == StyleValueType::SizeName) {
            c->addItems(sizeNames());
        } else {
            c->addItems(choicesFor(key));
        }
        w = c;
        w->setObjectName(u"cmb_"_s + key);
        break;
    }
    }
    return w;
}

void setStyleControlValue(QWidget *control, const QString &v)
{
    if (auto *chk = qobject_cast<QCheckBox *>(control)) {
        chk->setChecked(v.trimmed() == u"1");
    } else if (auto *e = qobject_cast<QLineEdit *>(control)) {
        e->setText(v);
    } else if (auto *c = qobject_cast<QComboBox *>(control)) {
        int i = c->findData(v.trimmed());
        if (i < 0)
            i = c->findText(v.trimmed());
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(v);
    }
}

std::optional<QString> styleControlValue(const QWidget *control)
{
    if (auto *chk = qobject_cast<const QCheckBox *>(control))
        return chk->isChecked() ? u"1"_s : u"0"_s;
    if (auto *e = qobject_cast<const QLineEdit *>(control))
        return e->text().trimmed();
    if (auto *c = qobject_cast<const QComboBox *>(control))
        return c->currentData().isValid() ? c->currentData().toString() : c->currentText().trimmed();
    return std::nullopt;
}
