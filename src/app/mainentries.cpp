#include "app/mainentries.h"

#include "core/gbkcodec.h"

#include <QHash>

using namespace Qt::StringLiterals;

const QList<MainEntry> &mainEntries()
{
    static const QList<MainEntry> entries{
        {u"笔录制作"_s, u"笔录管理"_s, OpenKind::Floating, {}, u"btnXWBL"_s, u"TfrmXWBL"_s},
        {u"笔录查询"_s, u"笔录管理"_s, OpenKind::Docked, u"笔录查询"_s, u"btnBLCX"_s, u"TfrmBLCX"_s},
        {u"空白笔录"_s, u"笔录管理"_s, OpenKind::Floating, {}, u"btnKBBL"_s, u"TfrmKBBL"_s},
        {u"文书呈请"_s, u"文书管理"_s, OpenKind::Docked, u"文书呈请"_s, u"btnCQBG"_s, u"TfrmCQBG"_s},
        {u"文书查询"_s, u"文书管理"_s, OpenKind::Docked, u"文书查询"_s, u"btnWSCX"_s, u"TfrmCQBG_WSCX"_s},
        {u"法规查询"_s, {}, OpenKind::Docked, u"法规查询"_s, u"btnFLCX"_s, u"TfrmFLCXV"_s},
        {u"类案指导"_s, {}, OpenKind::Docked, u"类案指导"_s, u"btnLACX"_s, u"TfrmLACXV"_s},
        {u"单位信息"_s, u"系统管理"_s, OpenKind::Modal, {}, u"btnDWSZ"_s, u"TfrmDWSZ"_s},
        {u"用户管理"_s, u"系统管理"_s, OpenKind::Modal, {}, u"btnYHGL"_s, u"TfrmYHGL"_s},
        {u"数据管理"_s, u"系统管理"_s, OpenKind::Modal, {}, u"btnSJBF"_s, u"TfrmSJBF"_s},
        {u"字典管理"_s, u"系统管理"_s, OpenKind::Modal, {}, u"btnZDGL"_s, u"TfrmZDGL_bd"_s},
        {u"法规管理"_s, u"系统管理"_s, OpenKind::Modal, {}, u"btnFLFG"_s, u"TfrmFLFG_GL_bd"_s},
        {u"模板管理"_s, u"系统管理"_s, OpenKind::Docked, u"模板管理"_s, u"btnMBGL"_s, u"TfrmMBGL"_s},
    };
    return entries;
}

const MainEntry *findMainEntry(const QString &caption)
{
    for (const MainEntry &e : mainEntries())
        if (e.caption == caption)
            return &e;
    return nullptr;
}

namespace {
QHash<QString, WindowFactory> &registry()
{
    static QHash<QString, WindowFactory> r;
    return r;
}
} // namespace

namespace WindowRegistry {

void add(const QString &caption, WindowFactory factory)
{
    registry().insert(caption, std::move(factory));
}

WindowFactory factory(const QString &caption)
{
    return registry().value(caption);
}

bool contains(const QString &caption)
{
    return static_cast<bool>(registry().value(caption));
}

void remove(const QString &caption)
{
    registry().remove(caption);
}

} // namespace WindowRegistry

int titlePointSize(const QString &unitName)
{
    return gbk::encode(unitName).size() > 40 ? 22 : 24;
}
