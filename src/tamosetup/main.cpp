#include "core/config.h"
#include "core/store/b_r.h"
#include "core/store/replacement.h"
#include "core/tamo_w/tamo_w.h"
#include "core/widgets/message_boxes.h"
#include "platform/fonts.h"
#include "platform/process.h"
#include "support/atomic_file.h"
#include "support/console.h"
#include "tamosetup/start_window.h"

#include <QDir>
#include <QScopeGuard>
#include <QThread>

#include <cstdlib>

namespace {

constexpr char SPLASH_ARGUMENT[] = "--splash";
constexpr char READY_MARKER[] = ".main_ready";

/// Qt aborts when it finds no display; that is a failed start like any other.
void exit_on_fatal_message(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    print_line(text, stderr);
    if (type == QtFatalMsg)
        std::_Exit(EXIT_FAILURE);
}

int run_splash(int& argc, char** argv)
{
    qInstallMessageHandler(exit_on_fatal_message);
    platform::prepare_display();
    const QApplication app(argc, argv);
    platform::set_up_fonts();
    StartWindow splash;
    splash.show();
    return QApplication::exec();
}

/// Builds the main window behind the splash. However it ends, neither the splash nor the marker stays.
std::unique_ptr<MyTamo> start_up(int& argc, char** argv, std::unique_ptr<QApplication>& app)
{
    // Icons, tutorial pictures and backup items are found relative to the working directory.
    const QString program_directory = QFileInfo(platform::executable_path()).path();
    if (!QDir::setCurrent(program_directory))
        throw Error("无法进入程序目录 " + program_directory);
    if (QFile::exists(READY_MARKER) && !QFile::remove(READY_MARKER))
        throw Error(QString("无法删除 ") + READY_MARKER);

    const auto remove_marker = qScopeGuard([] { QFile::remove(READY_MARKER); });
    const platform::ChildProcess splash_proc(SPLASH_ARGUMENT);
    QThread::msleep(300);

    const QtMessageHandler usual_handler = qInstallMessageHandler(exit_on_fatal_message);
    app = create_application(argc, argv);
    qInstallMessageHandler(usual_handler);
    // Before the settings, which would put an empty register where a restore has moved the real one aside.
    Replacement::undo_interrupted(program_directory, BACKUP_ITEMS);
    initialise_settings(program_directory);

    auto main_window = std::make_unique<MyTamo>();
    write_file(READY_MARKER, "1");
    QThread::msleep(200);
    return main_window;
}

int start(int& argc, char** argv)
{
    std::unique_ptr<QApplication> app;
    try {
        const std::unique_ptr<MyTamo> main_window = start_up(argc, argv, app);
        return QApplication::exec();
    } catch (const std::exception& error) {
        const QString text = "启动失败：" + error_text(error);
        print_line(text, stderr);
        // Started from the desktop, the program has no console; without a screen, nobody could close a box.
        if (app && QApplication::platformName() != "offscreen")
            alert(nullptr, "错误", text);
        return EXIT_FAILURE;
    }
}

} // namespace

int main(int argc, char** argv)
{
    platform::prepare_process();
    const bool is_splash = std::find(argv + 1, argv + argc, std::string_view(SPLASH_ARGUMENT)) != argv + argc;
    return is_splash ? run_splash(argc, argv) : start(argc, argv);
}
