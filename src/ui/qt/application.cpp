#include "ui/qt/application.hpp"

#include "ui/ui_backend.hpp"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace basalt::ui {

namespace {

// Qt's own warnings (a missing runtime folder, fonts it substitutes) are noise
// for a program's user; they show with the trace setting.
void filter_qt_messages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    static const bool verbose = [] {
        const QByteArray trace = qgetenv("BASALT_TRACE");
        return !trace.isEmpty() && trace != "0";
    }();
    if (verbose || type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "qt: %s\n", message.toLocal8Bit().constData());
}

}

void ensure_application()
{
    if (QCoreApplication::instance())
        return;
    if (!display_available() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to both for the application's life, which is the
    // process's: the application is never destroyed, so that a program that
    // runs again in the same process (the tests) finds it.
    static int argc = 1;
    static char name[] = "basalt";
    static char* argv[] = {name, nullptr};
    qInstallMessageHandler(filter_qt_messages);
    new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}

const QString& dump_folder()
{
    static const QString folder = qEnvironmentVariable("BASALT_WINDOW_DUMP");
    return folder;
}

std::optional<ModalClose> modal_close_setting()
{
    const QString value = qEnvironmentVariable("BASALT_MODAL_CLOSE");
    if (value.isEmpty())
        return std::nullopt;
    const auto parts = value.split(',');
    ModalClose setting;
    bool ok = false;
    setting.milliseconds = parts[0].trimmed().toInt(&ok);
    if (!ok || setting.milliseconds < 0)
        return std::nullopt;
    if (parts.size() > 1) {
        const int result = parts[1].trimmed().toInt(&ok);
        if (ok)
            setting.result = result;
    }
    return setting;
}

}
