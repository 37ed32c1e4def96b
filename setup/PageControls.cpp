#include "setup/PageControls.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "resources/Resources.h"

namespace PageControls {

QLineEdit* AddEdit(QGridLayout* grid, const QString& label, int id, const char* name) {
    QWidget* parent = grid->parentWidget();
    const int row = grid->rowCount();
    QLabel* caption = MakeLabel(parent, label);
    grid->addWidget(caption, row, 0);
    auto* edit = Named(new QLineEdit(parent), id, name);
    // The label names the box for a screen reader.
    caption->setBuddy(edit);
    grid->addWidget(edit, row, 1);
    return edit;
}

QLineEdit* AddNumberEdit(QGridLayout* grid, const QString& label, int id, const char* name) {
    QLineEdit* edit = AddEdit(grid, label, id, name);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const QString& text, int id, const char* name) {
    // Enter presses the button that has the focus, as Space does; with the focus elsewhere it
    // presses the dialog's default. A button that passed Enter on pressed the default instead:
    // Enter on a focused Add took Cancel.
    auto* button = Named(new QPushButton(text, parent), id, name);
    button->setAutoDefault(true);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void MakeSunken(QLabel* label) {
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The lower and right edges are drawn in the palette's light colour, which is white: on a
    // white page they would vanish, and the frame would look cut off there.
    QPalette edges = label->palette();
    edges.setColor(QPalette::Light, edges.color(QPalette::Mid));
    label->setPalette(edges);
}

QPushButton* AddOkCancel(QWidget* dialog, QBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The message boxes' "OK" and the update windows' "Cancel", in the operator's language.
    QPushButton* ok = MakeButton(dialog, Resources::String(StringId::kOk), 1, "ok");
    ok->setDefault(true);
    QPushButton* cancel = MakeButton(dialog, Resources::String(StringId::kCancel), 2, "cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    if (auto* asDialog = qobject_cast<QDialog*>(dialog)) {
        QObject::connect(cancel, &QPushButton::clicked, asDialog, &QDialog::reject);
    }
    return ok;
}

}  // namespace PageControls
