// The whole control layer. A .ui file names this header for each promoted class:
//   <customwidget><class>TEdit</class><extends>QLineEdit</extends><header>Vcl.h</header></customwidget>
#pragma once

#include "VclCore.h"
#include "VclSysUtils.h"
#include "VclStdCtrls.h"
#include "VclButtons.h"
#include "VclExtCtrls.h"
#include "VclComCtrls.h"
#include "VclListView.h"
#include "VclMenus.h"
#include "VclDialogs.h"
#include "VclForms.h"
