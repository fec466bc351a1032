#pragma once

#include "library/ui/bdic_bd.h"

// "类案指导管理": the case guidance library.
class TfrmLAZD_GL_bd : public TfrmBDic_bd
{
    Q_OBJECT
public:
    explicit TfrmLAZD_GL_bd(Tdm_share &share, QWidget *parent = nullptr);
};
