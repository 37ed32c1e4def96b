#pragma once

#include <QString>

class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Small makers of the controls the pages and dialogs lay out: each control gets its dialog id
// (property "controlId") and a name tests find it by.
namespace PageControls {

template <class W>
W* Named(W* widget, int id, const char* name) {
    widget->setObjectName(name);
    widget->setProperty("controlId", id);
    return widget;
}

// A labelled text box in the next row of a two-column grid.
QLineEdit* AddEdit(QGridLayout* grid, const QString& label, int id, const char* name);
// A box that takes only digits.
QLineEdit* AddNumberEdit(QGridLayout* grid, const QString& label, int id, const char* name);
QPushButton* MakeButton(QWidget* parent, const QString& text, int id, const char* name);
QLabel* MakeLabel(QWidget* parent, const QString& text);
// Gives a label the sunken frame of a status line, whose four edges show on a white page as on a
// dialog's grey.
void MakeSunken(QLabel* label);
// The row of OK (1, the default) and Cancel (2) at the bottom of a dialog; Cancel rejects.
QPushButton* AddOkCancel(QWidget* dialog, QBoxLayout* layout);

}  // namespace PageControls
