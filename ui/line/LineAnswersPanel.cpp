#include "ui/line/LineAnswersPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStringList>
#include <QTextDocument>
#include <QUndoStack>
#include <QVBoxLayout>

#include <utility>

#include "run/ReheatPeaks.h"
#include "run/ZoneEndHeatText.h"
#include "ui/line/LineDocument.h"
#include "ui/line/LineParts.h"
#include "ui/line/LineWidgets.h"
#include "ui/line/LineWindowAnswers.h"
#include "ui/line/LineWindowFields.h"
#include "ui/line/LineWindowUndo.h"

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
    // No steps to count: the error control does not know its marches ahead.
    busy_ = Named(new QProgressBar(this), LinePart::AnswersBusy);
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setMaximumWidth(80);
    QSizePolicy keep = busy_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    busy_->setSizePolicy(keep);
    busy_->hide();
    workingTick_.setInterval(AnswersBusyAfterMs);
    connect(&workingTick_, &QTimer::timeout, this, [this] { ShowWorking(); });
    targetLine->addSpacing(12);
    targetLine->addWidget(busy_);
    targetLine->addStretch(1);
    layout->addLayout(targetLine);
    // On a line of its own, the whole width for a long reason's lines.
    layout->addWidget(statusLabel_);
    connect(targetEdit_, &QLineEdit::textEdited, this, [this] { TargetTyped(); });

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

void TLineAnswersPanel::TargetTyped()
{
    QString error;
    Target(&error);
    SetWarning(targetSign_, error);
    MarkEdit(targetEdit_, !error.isEmpty());
    emit TargetEdited();
}

void TLineAnswersPanel::TrackUndo(TLineDocument& document)
{
    // Every change of the text, typed or set, moves the text before along,
    // so that a step starts from what the field held, whether the field
    // says it changed before it says it was edited or (its own undo) only
    // that it changed.
    targetShown_ = targetEdit_->text();
    connect(targetEdit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { targetBefore_ = std::exchange(targetShown_, text); });
    // Set again only when it differs, so that the field keeps its cursor and its own undo.
    auto apply = [this](const QString& text) {
        if (targetEdit_->text() != text)
            targetEdit_->setText(text);
        TargetTyped();
    };
    auto typed = [this, &document, apply] {
        const QString now = targetEdit_->text();
        const QString before = targetShown_ == now ? targetBefore_ : targetShown_;
        if (before == now)
            return;
        const int typing = document.Typing(LinePart::Target.Name);
        document.UndoStack()->push(new TTextChange(apply, before, now, QStringLiteral("Edit the target"), typing));
    };
    connect(targetEdit_, &QLineEdit::textEdited, this, typed);
    connect(targetEdit_, &QLineEdit::editingFinished, this, [&document] { document.EndTyping(); });
    UndoInField(targetEdit_, document.UndoStack());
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

std::optional<TQuantity> TLineAnswersPanel::TargetQuantity() const
{
    const QString typed = targetEdit_->text().trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    return ReadQuantityField(typed, TQuantityKind::Temperature).Quantity;
}

void TLineAnswersPanel::ShowTarget(const std::optional<TQuantity>& target)
{
    targetEdit_->setText(target ? QuantityFieldText(*target, TQuantityKind::Temperature, TUnitSystem::AsWritten)
                                : QString());
    SetWarning(targetSign_, QString());
    MarkEdit(targetEdit_, false);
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
    // A value far outside the usual is most often a slip (a bare number read
    // in metres): said before the answers it gave.
    for (const std::string& line : answers.Unusual)
        lines << QStringLiteral("warning: ") + Text(line);
    for (const std::string& line : answers.Crossings)
        lines << Text(line);
    lines << Text(answers.Accuracy);
    for (const std::string& line : answers.ZoneEnds)
        lines << Text(line);
    for (const std::string& line : ZoneEndHeatLines(answers.Line, answers.Result, LineDecimalSymbol))
        lines << Text(line);
    for (const TReheatPeak& peak : AnsweredReheats(answers.Line, answers.Result))
        lines << Text(ReheatText(answers.Line, peak, LineDecimalSymbol));
    if (answers.NoExact)
        lines << QStringLiteral("no exact series: ") + Text(*answers.NoExact);
    answerLines_ = lines;
    ShowUncertainty(uncertaintyLines_);
}

void TLineAnswersPanel::ShowUncertainty(const QStringList& lines)
{
    uncertaintyLines_ = lines;
    answersText_->setPlainText(
        (lines.isEmpty() ? answerLines_ : answerLines_ + QStringList{QString()} + lines).join(QLatin1Char('\n')));
}

void TLineAnswersPanel::ShowStatus(const QString& reason, bool working, bool answered)
{
    QPalette palette = statusLabel_->palette();
    palette.setColor(QPalette::WindowText,
                     reason.isEmpty() ? QApplication::palette().color(QPalette::WindowText) : QColor(0xB0, 0x00, 0x00));
    statusLabel_->setPalette(palette);
    if (working && !workingTick_.isActive()) {
        working_.start();
        workingTick_.start();
    } else if (!working) {
        workingTick_.stop();
        busy_->hide();
    }
    if (!reason.isEmpty())
        statusLabel_->setText(QStringLiteral("Stale: ") + reason);
    else if (working)
        ShowWorking();
    else
        statusLabel_->setText(answered ? QStringLiteral("Up to date") : QString());
    statusLabel_->setToolTip(statusLabel_->text());
    QPalette answersPalette = answersText_->palette();
    answersPalette.setColor(QPalette::Text,
                            !reason.isEmpty() ? QColor(Qt::gray) : QApplication::palette().color(QPalette::Text));
    answersText_->setPalette(answersPalette);
}

QString TLineAnswersPanel::Shown() const { return answersText_->toPlainText(); }

bool TLineAnswersPanel::Busy() const { return busy_->isVisible(); }

void TLineAnswersPanel::ShowWorking()
{
    const qint64 elapsed = working_.elapsed();
    if (elapsed < AnswersBusyAfterMs) {
        statusLabel_->setText(QStringLiteral("Working…"));
        return;
    }
    busy_->show();
    // A stale reason stays in the status; the bar alone says the answers are still on their way.
    if (statusLabel_->text().startsWith(QStringLiteral("Stale: ")))
        return;
    statusLabel_->setText(QStringLiteral("Working… %1 s").arg((elapsed + 500) / 1000));
    statusLabel_->setToolTip(statusLabel_->text());
}
