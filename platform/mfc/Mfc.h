#pragma once
// The window framework in one include: what the editor's shell, panels, controls and dialogs are written against.

#include "mfc/core/AfxConstants.h"
#include "mfc/core/AfxTypes.h"
#include "mfc/core/CCmdTarget.h"
#include "mfc/core/CObject.h"

#include "mfc/window/AfxResources.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/CMenu.h"
#include "mfc/window/CWnd.h"

#include "mfc/gdi/CDC.h"
#include "mfc/gdi/CGdiObject.h"

#include "mfc/app/CControlBar.h"
#include "mfc/app/CDocTemplate.h"
#include "mfc/app/CDocument.h"
#include "mfc/app/CFrameWnd.h"
#include "mfc/app/CSplitterWnd.h"
#include "mfc/app/CView.h"
#include "mfc/app/CWinApp.h"

#include "mfc/dialogs/CColorDialog.h"
#include "mfc/dialogs/CDataExchange.h"
#include "mfc/dialogs/CDialog.h"
#include "mfc/dialogs/CFileDialog.h"
#include "mfc/dialogs/CFolderPickerDialog.h"
#include "mfc/dialogs/CPropertySheet.h"

#include "mfc/controls/CButton.h"
#include "mfc/controls/CComboBox.h"
#include "mfc/controls/CEdit.h"
#include "mfc/controls/CListBox.h"
#include "mfc/controls/CSliderCtrl.h"
#include "mfc/controls/CSpinButtonCtrl.h"
#include "mfc/controls/CImageList.h"
#include "mfc/controls/CStatic.h"
#include "mfc/controls/CToolTipCtrl.h"
#include "mfc/controls/CTreeCtrl.h"

#include "mfc/docking/COXCoolToolBar.h"
#include "mfc/docking/COXEdit.h"
#include "mfc/docking/COXFrameWndSizeDock.h"
#include "mfc/docking/COXPropertyTree.h"
#include "mfc/docking/COXSizeControlBar.h"
