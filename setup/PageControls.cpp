#include "setup/PageControls.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace PageControls {

QLineEdit* AddEdit(QGridLayout* grid, const QString& label, int id, const char* name) {
    QWidget* parent = grid->parentWidget();
    const int row = grid->rowCount();
    grid->addWidget(MakeLabel(parent, label), row, 0);
    auto* edit = Named(new QLineEdit(parent), id, name);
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
    auto* button = Named(new QPushButton(text, parent), id, name);
    button->setAutoDefault(false);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace PageControls
