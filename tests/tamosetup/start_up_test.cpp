/*
 * Runs the installed program as a separate process on its own Xvfb display and steers it from
 * outside: through files laid in its folder before the start, and through close requests sent to
 * its windows by a Python X client. The fixture's constructor installs the program and brings up
 * the server; a test then prepares files, calls start, closes the window it expects and ends with
 * expect_clean_exit. One further test draws the splash window within the test process.
 */
#include "harness/checks.h"
#include "tamosetup/start_window.h"

#include <QTest>

namespace {

constexpr int PATIENCE_MS = 120'000;

/// The installed program, moved to another folder and started from a third, on an X server of its own.
class StartUp : public InDirectory {
protected:
    StartUp()
    {
        install(ROOT_DIR + "/installed");
        QDir().rename("installed", home);
        // Without -noreset the server would restart, and refuse clients, each time that its last one leaves.
        server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-noreset"});
        // With -displayfd 1 the server picks a free display and prints its number once it takes
        // clients, so a full line means that it is ready. The loop also ends if the server dies or
        // the time runs out.
        while (!server.canReadLine() && server.waitForReadyRead(PATIENCE_MS)) {
        }
        qputenv("DISPLAY", ':' + server.readLine().trimmed());
    }

    ~StartUp() override
    {
        program.kill();
        program.waitForFinished();
        server.terminate();
        server.waitForFinished();
    }

    static void install(const QString& prefix)
    {
        run_program(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", prefix});
    }

    void start()
    {
        // This copies the test's environment, including the DISPLAY that the constructor has set.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("LC_ALL", "C");
        environment.insert("QT_XCB_GL_INTEGRATION", "none"); // a software OpenGL is slow to load, and leaks
        program.setProcessEnvironment(environment);
        // The path holds a space, so it goes in as a program with a separate argument list, not as
        // one command line.
        program.start(home + "/tamosetup", QStringList());
    }

    int process_count() const
    {
        // Going by the exe link also counts processes that the program started itself, which
        // QProcess does not know of. Entries of /proc that are no process have no such link and do
        // not match.
        return int(std::ranges::count_if(QDir("/proc").entryList(QDir::Dirs), [&](const QString& process) {
            return QFile::symLinkTarget("/proc/" + process + "/exe") == home + "/tamosetup";
        }));
    }

    /// Waits for the window of that title, and closes it as a window manager would.
    static void close_window(const QString& title)
    {
        // Looks for up to 1200 times 0.1 s, or two minutes, as the window may not be up yet. A
        // window can vanish between being listed and being asked, hence the ignored BadWindow.
        run_python(R"(
import sys, time
from Xlib import X, display, error, protocol
screen = display.Display()
for attempt in range(1200):
    for window in screen.screen().root.query_tree().children:
        try:
            name = window.get_full_property(screen.intern_atom("_NET_WM_NAME"), X.AnyPropertyType)
            if name and name.value.decode() == sys.argv[1] and window.get_attributes().map_state == X.IsViewable:
                window.send_event(protocol.event.ClientMessage(window=window, client_type=screen.intern_atom("WM_PROTOCOLS"),
                                                               data=(32, [screen.intern_atom("WM_DELETE_WINDOW"), 0, 0, 0, 0])))
                screen.sync()
                sys.exit()
        except error.BadWindow:
            pass
    time.sleep(0.1)
sys.exit("no such window"))",
                   {title});
    }

    void expect_clean_exit(int code)
    {
        ASSERT_TRUE(program.waitForFinished(PATIENCE_MS));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        // The error output is read only if this check fails, so after a pass a test can still read
        // it.
        EXPECT_EQ(program.exitCode(), code) << program.readAllStandardError().toStdString();
        EXPECT_EQ(process_count(), 0);
        EXPECT_FALSE(QFileInfo::exists(home + "/.main_ready"));
    }

    const QString home = ROOT_DIR + "/程序 目录";
    QProcess server;
    QProcess program;
};

} // namespace

TEST_F(StartUp, RunsBehindASplashProcessAndLeavesNothingBehind)
{
    // A marker left by an earlier run must not pass for this run's, and has to be gone at the end.
    write_file(home + "/.main_ready", "stale");
    start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return process_count() == 2; }, PATIENCE_MS));
    close_window("Corvane System");
    expect_clean_exit(0);
    EXPECT_TRUE(QFileInfo(home + "/data/yearly").isDir());
}

TEST_F(StartUp, AFailedStartGivesItsReason)
{
    // A plain file in the place of the data folder makes its creation fail.
    write_file(home + "/data", "in the way");
    start();
    close_window("错误");
    expect_clean_exit(1);
    EXPECT_THAT(QString(program.readAllStandardError()), Has("启动失败：无法创建文件夹"));
}

TEST_F(StartUp, UsesTheOldDataAfterARestoreThatWasCutOff)
{
    // The state of a restore that was cut off: the old data set aside under ~data.old, and the
    // ~restoring marker still there.
    make_folder(home + "/~data.old");
    write_file(home + "/~data.old/kept", "old");
    write_file(home + "/~restoring", {});
    start();
    close_window("Corvane System");
    expect_clean_exit(0);
    EXPECT_EQ(read_file(home + "/data/kept"), "old");
}

TEST_F(StartUp, InstallingAgainLeavesTheUsersFilesAndBringsEveryPicture)
{
    for (const QString folder : {"/data", "/res/tpl_imgs"}) {
        make_folder(home + folder);
        write_file(home + folder + "/mine", "mine");
    }
    install(home);
    EXPECT_EQ(read_file(home + "/data/mine") + read_file(home + "/res/tpl_imgs/mine"), "minemine");

    QStringList pictures = {"res/icos/ico.ico", "res/icos/png.png", "res/icos/export.png"};
    // Adds each path in the tutorial's HTML from res/ up to the closing quote. QImage is null for
    // a missing file and for one that it cannot decode.
    for (auto found = QRegularExpression(R"(res/[^"]+)").globalMatch(HTML_TUTORIAL); found.hasNext();)
        pictures += found.next().captured();
    for (const QString& picture : pictures)
        EXPECT_FALSE(QImage(home + '/' + picture).isNull()) << picture.toStdString();
}

TEST(Splash, TurnsOnATransparentBackground)
{
    StartWindow splash;
    const QImage first = splash.grab().toImage();
    for (int tick = 0; tick < 100; ++tick)
        splash.update_animation();
    EXPECT_EQ(std::pair(splash.angle, splash.text_offset), std::pair(40, 140));
    EXPECT_EQ(first.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(first.pixelColor(140, 195), QColor(0, 255, 150)); // on the solid arc
    // The arc has turned, so the pixel that it covered in the first image has another colour now.
    EXPECT_NE(splash.grab().toImage().pixelColor(140, 195), QColor(0, 255, 150));
}
