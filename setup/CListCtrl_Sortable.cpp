/*
 * Builds the base list: flat rows without root decoration, whole-row focus, and Qt's own sorting
 * disabled.
 */
#include "setup/CListCtrl_Sortable.h"

CListCtrl_Sortable::CListCtrl_Sortable(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
}

CListCtrl_Sortable::~CListCtrl_Sortable() = default;
