// Renders the console to PNG files without a display: the main dialog after a
// scripted session (enable row X, connect, Control X, Enable, Home, Move), and
// the about box. With --failed-home the session leaves out Enable, so the
// homing never ends and its wait times out: the log shows how a failure reads.
// Usage: pendra_render [--failed-home] DIALOG.png [ABOUT.png]
//
// With --play FILE the session comes from the file instead, one step a line
// (# starts a comment), and each `shot` step writes PREFIX-<name>.png:
//   click <control>            a button or check box, e.g. click Connect
//   text <control> <text>      the text of an edit box
//   select <control> <index>   the selection of a combo box (ModelY 4 is M3)
//   wait <ms>                  lets that much virtual time pass, the timers ticking
//   shot <name>                lets the timers show the state, then draws the dialog
// Usage: pendra_render --play FILE PREFIX
//
// Run it with VELA_VIRTUAL_CLOCK=1 so the connect and the waits take no time.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "about_box.h"
#include "dialog_builder.h"
#include "pendra/axis_library.h"
#include "pendra/layout.h"
#include "pendra_window.h"
#include "vela/platform.h"

namespace {

// A click returns once the long call it started has ended, so the script reads as one session.
void click(pendra::qt::PendraWindow& window, int id) {
    static_cast<QAbstractButton*>(window.control(id))->click();
    window.logic().FinishLongCall();
}

// Lets the timers tick for a while: every lamp and the feedback boxes show the state.
void runEvents(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool save(QWidget& widget, const char* path) {
    if (widget.grab().save(QString::fromLocal8Bit(path), "PNG"))
        return true;
    std::fprintf(stderr, "pendra_render: cannot write %s\n", path);
    return false;
}

// The controls a session may name.
const std::map<std::string, int>& sessionControls() {
    using namespace pendra::idc;
    static const std::map<std::string, int> controls{
        {"Connect", Connect},
        {"Home", Home},
        {"Move", Move},
        {"ControlX", ControlX},
        {"ControlY", ControlY},
        {"TestSlave", TestSlave},
        {"MoveDistance", MoveDistance},
        {"Enable", Enable},
        {"Disable", Disable},
        {"JogPlus", JogPlus},
        {"JogMinus", JogMinus},
        {"StopMotion", StopMotion},
        {"Zero", Zero},
        {"Reset", Reset},
        {"SwLimitEn", SwLimitEn},
        {"SwLimitDis", SwLimitDis},
        {"FirstSetting", FirstSetting},
        {"EnableX", EnableX},
        {"EnableY", EnableY},
        {"NameX", NameX},
        {"NameY", NameY},
        {"ModelX", ModelX},
        {"ModelY", ModelY},
        {"UnitX", UnitX},
        {"UnitY", UnitY},
    };
    return controls;
}

// Virtual time passes in small steps, 2.5 times as fast as real time, so the
// window's timers (which run on real time) still poll every quarter second of
// virtual time and see an event close to its time.
void waitVirtual(double milliseconds) {
    constexpr uint32_t kStepMs = 25;
    for (double waited = 0; waited < milliseconds; waited += kStepMs) {
        vela::platform::sleepMs(kStepMs);
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(10);
    }
}

// Plays a session file; false (with a message) at the first step it cannot do.
bool playSession(pendra::qt::PendraWindow& window, const char* sessionPath, const std::string& prefix) {
    std::ifstream session(sessionPath);
    if (!session) {
        std::fprintf(stderr, "pendra_render: cannot read the session %s\n", sessionPath);
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(session, line); ++number) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string step;
        if (!(words >> step))
            continue;
        std::string argument;
        words >> argument;
        const auto control = sessionControls().find(argument);
        const bool needsControl = step == "click" || step == "text" || step == "select";
        bool done = !needsControl || control != sessionControls().end();
        if (done && step == "click") {
            click(window, control->second);
        } else if (done && step == "text") {
            std::string text;
            std::getline(words >> std::ws, text);
            window.setWindowText(control->second, text);
        } else if (done && step == "select") {
            int index = -1;
            done = static_cast<bool>(words >> index);
            if (done)
                window.setComboSelection(control->second, index);
        } else if (step == "wait") {
            const double milliseconds = std::atof(argument.c_str());
            done = milliseconds > 0;
            if (done)
                waitVirtual(milliseconds);
        } else if (step == "shot") {
            done = !argument.empty();
            runEvents(700);
            if (done && !save(window, (prefix + "-" + argument + ".png").c_str()))
                return false;
        } else {
            done = false;
        }
        if (!done) {
            std::fprintf(stderr, "pendra_render: %s:%d: cannot do \"%s\"\n", sessionPath, number, line.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before QApplication, which removes the arguments it knows from argv.
    const bool scripted = argc == 4 && std::string(argv[1]) == "--play";
    const std::string sessionPath = scripted ? argv[2] : "";
    const std::string shotPrefix = scripted ? argv[3] : "";
    const bool failedHome = argc > 1 && std::strcmp(argv[1], "--failed-home") == 0;
    const int firstPath = failedHome ? 2 : 1;
    if (argc <= firstPath || (!scripted && argv[firstPath][0] == '-')) {
        std::fprintf(stderr,
                     "usage: pendra_render [--failed-home] DIALOG.png [ABOUT.png]\n"
                     "       pendra_render --play FILE PREFIX\n");
        return 2;
    }
    const char* dialogPath = argv[firstPath];
    const char* aboutPath = argc > firstPath + 1 ? argv[firstPath + 1] : nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pendra::qt::useClassicStyle();

    pendra::qt::PendraWindow window(pendra::linkedAxisLibrary());
    window.show();
    if (scripted) {
        const bool played = playSession(window, sessionPath.c_str(), shotPrefix);
        window.close();
        return played ? 0 : 1;
    }
    std::vector<int> session = {pendra::idc::EnableX, pendra::idc::Connect, pendra::idc::ControlX};
    if (!failedHome)
        session.push_back(pendra::idc::Enable);
    session.insert(session.end(), {pendra::idc::Home, pendra::idc::Move});
    for (const int id : session)
        click(window, id);
    runEvents(700);
    bool saved = save(window, dialogPath);

    if (aboutPath != nullptr) {
        pendra::qt::AboutBox about(&window);
        about.show();
        runEvents(50);
        saved = save(about, aboutPath) && saved;
    }
    window.close();
    return saved ? 0 : 1;
}
