// The line window as a program of its own: the command line (an optional
// line file), then the window's start-up and message loop.

#include <QApplication>
#include <QCommandLineParser>

#include "ui/line/LineStartUp.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorelda-line"));
    QApplication::setApplicationVersion(QStringLiteral(VORELDA_VERSION));
    // Lets a desktop shell match the running windows with the menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(VORELDA_LINE_APP_ID));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Vorelda's line window: a wire cooling through a chain of zones, answered as it is edited"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A line file (TOML) to open"),
                                 QStringLiteral("[FILE]"));
    parser.process(application);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        parser.showHelp(1);

    return RunLineWindow(application, files);
}
