#pragma once

#include "library/ui/bdic_bd.h"

// "法规管理": the law library.
class TfrmFLFG_GL_bd : public TfrmBDic_bd
{
    Q_OBJECT
public:
    explicit TfrmFLFG_GL_bd(Tdm_share &share, QWidget *parent = nullptr);
};
