#pragma once

#include "library/ui/bdic_bd.h"

// "谈话模板管理": the talk template library.
class TfrmTHMB_GL_bd : public TfrmBDic_bd
{
    Q_OBJECT
public:
    explicit TfrmTHMB_GL_bd(Tdm_share &share, QWidget *parent = nullptr);
};
