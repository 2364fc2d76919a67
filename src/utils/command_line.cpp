#include "utils/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

struct QtOption
{
    const char *name;
    bool takesValue;
};

// The options QGuiApplication, QApplication and the xcb platform take from the command line
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"reverse", false},
    {"session", true},         {"display", true},
    {"geometry", true},        {"name", true},
    {"title", true},           {"icon", true},
    {"style", true},           {"stylesheet", true},
    {"widgetcount", false},    {"qmljsdebugger", true},
    {"nograb", false},         {"dograb", false},
    {"sync", false},
};

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

std::optional<int> handleCommandLine(int argc, char **argv)
{
    // the usual start, with no arguments, costs nothing
    if (argc <= 1)
        return std::nullopt;

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString program = QFileInfo(arguments.constFirst()).fileName();

    QCommandLineParser parser;
    // Qt's own options are written with one dash
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Desktop client for the bar-management service: account, bars and menus.\n"
        "The service's address is the key serviceBaseUrl in ~/.config/bar-client/bar-client.conf."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows these options and exits."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    for (const QtOption &qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    if (!parser.parse(arguments)) {
        print(stderr,
              QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(program, parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        // the parser names the program from the application object, which does not exist yet
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), program);
        print(stdout, text);
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                    QCoreApplication::applicationVersion()));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("%1: unexpected argument '%2'\nTry '%1 --help' for the options.\n")
                          .arg(program, parser.positionalArguments().constFirst()));
        return 2;
    }
    return std::nullopt;
}
