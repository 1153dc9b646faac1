#pragma once
// A script for tests in the application's own message loop: steps, each a
// condition to wait for and an act, polled from a timer inside the loop; a
// step that never comes fails the test and ends the loop (after hiding any
// modal window, whose text it names) instead of hanging it.

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

// The status with which the script ends a loop that it found stuck.
constexpr int StuckStatus = 99;

struct TStep {
    QString what;
    std::function<bool()> ready;
    std::function<void()> act = {};
};

class TScript : public QObject {
public:
    TScript()
    {
        connect(&timer_, &QTimer::timeout, this, &TScript::Poll);
        timer_.start(20);
    }

    void Add(TStep step) { steps_.push_back(std::move(step)); }
    void Fail(const QString& what) { failures.append(what); }
    bool Finished() const { return next_ == steps_.size(); }
    QString Reached() const { return next_ < steps_.size() ? steps_[next_].what : QStringLiteral("the end"); }

    QStringList failures;

private:
    void Poll()
    {
        if (stopped_ || Finished())
            return;
        const TStep& step = steps_[next_];
        if (step.ready()) {
            ++next_;
            waited_ = 0;
            // Queued, so that a modal loop the act opens does not hold up this timer.
            if (step.act)
                QTimer::singleShot(0, this, step.act);
            return;
        }
        if (++waited_ < 500)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        failures.append(QStringLiteral("never came: ") + step.what +
                        (box ? QStringLiteral(" (the box open says \"%1\")").arg(box->text())
                         : modal
                             ? QStringLiteral(" (%1 open)").arg(QString::fromLatin1(modal->metaObject()->className()))
                             : QString()));
        stopped_ = true;
        for (QWidget* open = QApplication::activeModalWidget(); open; open = QApplication::activeModalWidget())
            open->hide();
        QCoreApplication::exit(StuckStatus);
    }

    std::vector<TStep> steps_;
    std::size_t next_ = 0;
    int waited_ = 0;
    bool stopped_ = false;
    QTimer timer_;
};
