/*
 * Makes the warning sign that sits beside a field, gives it a reason or hides it again, and tints
 * a field whose text is refused.
 */
#include "ui/line/LineWidgets.h"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QStyle>

namespace {

const QColor ProblemBase(255, 214, 214);

} // namespace

QLabel* NewProblemSign(QWidget* parent)
{
    auto* sign = new QLabel(parent);
    const int size = parent->style()->pixelMetric(QStyle::PM_SmallIconSize);
    sign->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    sign->setFixedSize(size, size);
    QSizePolicy policy = sign->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    sign->setSizePolicy(policy);
    sign->hide();
    return sign;
}

void SetWarning(QLabel* sign, const QString& why)
{
    sign->setToolTip(why);
    sign->setVisible(!why.isEmpty());
}

void MarkEdit(QWidget* edit, bool bad)
{
    QPalette palette = edit->palette();
    // A field no longer bad takes the application's base colour for its kind of widget afresh, so
    // marking and unmarking may alternate in any order.
    palette.setColor(QPalette::Base, bad ? ProblemBase : QApplication::palette(edit).color(QPalette::Base));
    edit->setPalette(palette);
}
