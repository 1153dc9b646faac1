#include "ui/line/LineAnswersPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextDocument>
#include <QVBoxLayout>

#include "ui/line/LineParts.h"
#include "ui/line/LineWidgets.h"
#include "ui/line/LineWindowAnswers.h"
#include "ui/line/LineWindowFields.h"

namespace {

// Asks for no more height than its least: the scroll area the answers lie
// in would make them as tall as they ask, and the solve's line below them
// scroll out of view. Given more, it takes it.
class TAnswersText final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), minimumHeight()}; }
};

} // namespace

TLineAnswersPanel::TLineAnswersPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* targetLine = new QHBoxLayout;
    targetEdit_ = Named(new QLineEdit(this), LinePart::Target);
    targetEdit_->setPlaceholderText(QStringLiteral("none"));
    targetEdit_->setToolTip(QStringLiteral("A temperature to reach (%1, or with its unit): where the axis, the "
                                           "surface and the mean first reach it")
                                .arg(UnitText(NumberUnit(TQuantityKind::Temperature))));
    targetEdit_->setMaximumWidth(110);
    targetSign_ = Named(NewProblemSign(this), LinePart::TargetProblem);
    auto* targetCaption = new QLabel(QStringLiteral("Tar&get:"), this);
    targetCaption->setBuddy(targetEdit_);
    statusLabel_ = Named(new QLabel(this), LinePart::Status);
    statusLabel_->setTextFormat(Qt::PlainText);
    // A stale reason may be long: on as many lines as it takes.
    statusLabel_->setWordWrap(true);
    statusLabel_->setMinimumWidth(120);
    // Any width, and as high as its wrapped lines need at that width (a
    // policy set after the wrapping would forget that).
    QSizePolicy wrapped(QSizePolicy::Ignored, QSizePolicy::Preferred);
    wrapped.setHeightForWidth(true);
    statusLabel_->setSizePolicy(wrapped);
    targetLine->addWidget(targetCaption);
    targetLine->addWidget(targetEdit_);
    targetLine->addWidget(targetSign_);
    targetLine->addStretch(1);
    layout->addLayout(targetLine);
    // On a line of its own, the whole width for a long reason's lines.
    layout->addWidget(statusLabel_);
    connect(targetEdit_, &QLineEdit::textEdited, this, [this] {
        QString error;
        Target(&error);
        SetWarning(targetSign_, error);
        MarkEdit(targetEdit_, !error.isEmpty());
        emit TargetEdited();
    });

    answersText_ = Named<QPlainTextEdit>(new TAnswersText(this), LinePart::AnswersText);
    answersText_->setReadOnly(true);
    answersText_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto linesHigh = [this](int lines) {
        return lines * answersText_->fontMetrics().lineSpacing() +
               2 * (answersText_->frameWidth() + static_cast<int>(answersText_->document()->documentMargin()));
    };
    // Four lines of a line's answers in view, the rest a scroll away: the
    // chart above and the solve below need the room on a small screen; the
    // user may drag for more.
    answersText_->setMinimumHeight(linesHigh(4));
    layout->addWidget(answersText_);
}

std::optional<double> TLineAnswersPanel::Target(QString* error) const
{
    const QString typed = targetEdit_->text().trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    const TFieldReading reading = ReadQuantityField(typed, TQuantityKind::Temperature);
    if (!reading.Quantity) {
        if (error)
            *error = Text(reading.Error);
        return std::nullopt;
    }
    return ValueIn(*reading.Quantity, NumberUnit(TQuantityKind::Temperature));
}

QString TLineAnswersPanel::TargetReason() const
{
    QString error;
    Target(&error);
    return error.isEmpty() ? QString() : QStringLiteral("Target: ") + error;
}

void TLineAnswersPanel::Show(const TLineAnswers& answers)
{
    // The target's answers first: with a target, they are what was asked.
    QStringList lines;
    for (const std::string& line : answers.Crossings)
        lines << Text(line);
    lines << Text(answers.Accuracy);
    for (const std::string& line : answers.ZoneEnds)
        lines << Text(line);
    if (answers.NoExact)
        lines << QStringLiteral("no exact series: ") + Text(*answers.NoExact);
    answersText_->setPlainText(lines.join(QLatin1Char('\n')));
}

void TLineAnswersPanel::ShowStatus(const QString& reason, bool working, bool answered)
{
    QPalette palette = statusLabel_->palette();
    palette.setColor(QPalette::WindowText,
                     reason.isEmpty() ? QApplication::palette().color(QPalette::WindowText) : QColor(0xB0, 0x00, 0x00));
    statusLabel_->setPalette(palette);
    if (!reason.isEmpty())
        statusLabel_->setText(QStringLiteral("Stale: ") + reason);
    else if (working)
        statusLabel_->setText(QStringLiteral("Working…"));
    else
        statusLabel_->setText(answered ? QStringLiteral("Up to date") : QString());
    statusLabel_->setToolTip(statusLabel_->text());
    QPalette answersPalette = answersText_->palette();
    answersPalette.setColor(QPalette::Text,
                            !reason.isEmpty() ? QColor(Qt::gray) : QApplication::palette().color(QPalette::Text));
    answersText_->setPalette(answersPalette);
}

QString TLineAnswersPanel::Shown() const { return answersText_->toPlainText(); }
