// The real Qt dialog over the real library and a private simulated network:
// built from the layout table, clicked through like a user, read back from
// its widgets.
#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "about_box.h"
#include "control_places.h"
#include "dialog_builder.h"
#include "pendra/globals.h"
#include "pendra/layout.h"
#include "pendra_window.h"
#include "vela/sim.h"
#include "vela/sim_testing.h"

namespace pendra::qt {
namespace {

using ::testing::ElementsAre;

// User input is played into a real window with QTest, and the results are read from its widgets,
// the globals and the library. The fixture writes a simulated network with slaves X and Y, then
// opens the window on the linked library. Lamps and feedback change on timers, so tests that
// depend on them wait here: the condition is tried at once and then about every 20 ms, with events
// processed in between, until it holds or the timeout gives false. Log lines from a click are
// there when the click returns and need no waiting.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

class ConsoleWindow : public ::testing::Test {
protected:
    ConsoleWindow() {
        resetGlobals();
        // The network has to be in place before a test clicks Connect. X is written first and is
        // slave 0.
        root_.writeNetwork(vela::testing::slaveToml("X", "K5") + vela::testing::slaveToml("Y", "K5"));
        window_ = std::make_unique<PendraWindow>(linkedAxisLibrary());
        window_->show();
    }

    ~ConsoleWindow() override {
        // The window goes first, so none of its timers can tick on an axis that is being destroyed
        // below. The handles are stale after that, which is why the globals are reset last.
        window_.reset();
        const AxisLibrary& library = linkedAxisLibrary();
        library.VELA_Disconnect();
        library.VELA_DestroyAxis(g_axisX);
        library.VELA_DestroyAxis(g_axisY);
        resetGlobals();
    }

    QWidget* control(int id) const {
        QWidget* widget = window_->control(id);
        EXPECT_NE(widget, nullptr) << "control " << id;
        return widget;
    }
    // Returns once a long call the click started has ended and is logged.
    void click(int id) {
        QTest::mouseClick(control(id), Qt::LeftButton);
        window_->logic().FinishLongCall();
    }
    bool lit(int lamp) const { return control(lamp)->isEnabled(); }
    QString text(int id) const { return QString::fromStdString(window_->windowText(id)); }
    QStringList logLines() const {
        QStringList lines = static_cast<QPlainTextEdit*>(control(idc::Log))->toPlainText().split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }
    int32_t connectionState() const {
        int32_t state = 0;
        return linkedAxisLibrary().VELA_GetComSuccess(&state);
    }

    // This member outlives the destructor's body, so the network's folder is still there while the
    // library disconnects.
    vela::testing::TempRoot root_;
    std::unique_ptr<PendraWindow> window_;
};

TEST_F(ConsoleWindow, IsBuiltFromTheLayoutTable) {
    const DialogLayout& row = mainDialog();
    EXPECT_EQ(window_->windowTitle(), toQString(row.caption));
    // Table sizes are in dialog units that depend on the font, so the test converts them with the
    // window's own font.
    const DialogUnits units(window_->font());
    EXPECT_GT(units.baseWidth(), 0);
    EXPECT_GT(units.baseHeight(), 0);
    EXPECT_EQ(window_->size(), QSize(units.toPixelsX(row.width), units.toPixelsY(row.height)));
    for (const ControlLayout& c : row.controls) {
        if (c.id == kStaticId)
            continue;
        QWidget* widget = control(c.id);
        ASSERT_NE(widget, nullptr);
        const QRect place = units.toPixels(c.rect);
        EXPECT_EQ(widget->pos(), place.topLeft()) << c.id;
        // The height is not compared, since a combo box's height in the table is that of its
        // dropped list.
        EXPECT_EQ(widget->width(), place.width()) << c.id;
        // Other kinds may show something else than their caption: the Connect button wraps it and
        // edit boxes show their content.
        if (c.kind == ControlKind::StaticText || c.kind == ControlKind::AutoRadioButton ||
            c.kind == ControlKind::AutoCheckBox) {
            EXPECT_EQ(text(c.id), toQString(c.caption)) << c.id;
        }
    }
    // The fixed labels and group boxes are there too.
    QStringList fixed;
    for (const QLabel* label : window_->findChildren<QLabel*>())
        fixed << label->text();
    EXPECT_TRUE(fixed.contains("DLL Ver"));
    EXPECT_TRUE(fixed.contains("Enable X"));
}

// The places a tool clicks the real window at (pendra_control_places): each lands
// on its own control, and a click there does what the control does, also on the
// check box without a caption and on the radio buttons, which take clicks only on their box.
TEST_F(ConsoleWindow, ClickPlacesLandOnTheirControls) {
    const std::vector<ControlPlace> places = controlPlaces(mainDialog());
    ASSERT_FALSE(places.empty());
    for (const ControlPlace& place : places) {
        QWidget* target = control(place.id);
        QWidget* hit = window_->childAt(place.click);
        ASSERT_NE(hit, nullptr) << "control " << place.id;
        EXPECT_TRUE(hit == target || target->isAncestorOf(hit)) << "control " << place.id;
    }
    const auto clickAt = [&](int id) {
        const auto place =
            std::find_if(places.begin(), places.end(), [id](const ControlPlace& p) { return p.id == id; });
        QWidget* hit = window_->childAt(place->click);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window_.get(), place->click));
        window_->logic().FinishLongCall();
    };
    clickAt(idc::EnableX);
    clickAt(idc::EnableY);
    EXPECT_TRUE(window_->isChecked(idc::EnableX));
    EXPECT_TRUE(window_->isChecked(idc::EnableY));
    clickAt(idc::Connect);
    EXPECT_EQ(logLines().last(), "Success Communication...");
    clickAt(idc::ControlY);
    EXPECT_TRUE(window_->isChecked(idc::ControlY));
    EXPECT_FALSE(window_->isChecked(idc::ControlX));
}

TEST_F(ConsoleWindow, DialogFontCanShowTheChineseTexts) {
    // QFontInfo describes the font that was really found, which can differ from the one requested.
    const QFontInfo info(window_->font());
    EXPECT_THAT(info.family().toStdString(),
                ::testing::AnyOf("新細明體", "AR PL UMing TW", "AR PL UMing HK", "AR PL New Sung", "Noto Serif CJK TC",
                                 "Noto Sans CJK TC"));
    const QFontMetrics metrics(window_->font());
    // The family name alone does not prove that the glyphs exist, so each character is looked up.
    for (const char32_t character : {U'關', U'於', U'確', U'定', U'版'})
        EXPECT_TRUE(metrics.inFontUcs4(character)) << static_cast<uint32_t>(character);
}

TEST_F(ConsoleWindow, SessionLogsAndLightsTheLamps) {
    EXPECT_EQ(text(idc::MoveDistance), "100");
    click(idc::EnableX);
    EXPECT_TRUE(control(idc::NameX)->isEnabled());
    click(idc::Connect);
    click(idc::ControlX);
    click(idc::Enable);
    click(idc::Home);
    click(idc::Move);
    // Both home lines are already there, so the click on Home returned only after homing had
    // ended. The distance 100 is logged with three decimals and in deg, because the axis is
    // rotary.
    EXPECT_EQ(logLines(), QStringList({"First axis is K5", "First axis is rotary", "Success Communication...",
                                       "X::  Dazo is selected.", "X::  Servo ready", "X::  Home process is started",
                                       "X::  Home process is completed", "X::  Absolute moving to 100.000 deg..."}));
    // Every lamp starts lit, as the template makes it, until the first tick of its timer.
    EXPECT_TRUE(waitFor([&] { return !lit(idc::LampError) && !lit(idc::LampIn01); }));
    // One status tick sets all the status lamps before the wait can look again, so once the error
    // lamp is dark these can be checked directly.
    EXPECT_TRUE(lit(idc::LampReady));
    EXPECT_TRUE(lit(idc::LampHomed));
    EXPECT_FALSE(lit(idc::LampHwLl));
    EXPECT_FALSE(lit(idc::LampSwLimitEn));
    EXPECT_FALSE(control(idc::Enable)->isEnabled());
    EXPECT_TRUE(control(idc::Disable)->isEnabled());
    // The feedback box shows "100" until its timer first ticks, so a different text means a
    // position was read.
    EXPECT_TRUE(waitFor([&] { return text(idc::FeedbackPos) != "100"; }));
    EXPECT_EQ(text(idc::ParamVel), "360.000");
    EXPECT_EQ(text(idc::FeedbackPosUnit), "deg");
}

TEST_F(ConsoleWindow, BusyCursorCoversTheProgramUntilTheHandlerReturns) {
    window_->setBusyCursor(true);
    // Qt keeps override cursors on a stack for the whole application, so each one set must be
    // restored before this returns null again.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    window_->setBusyCursor(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    click(idc::EnableX);
    click(idc::Connect);
    click(idc::Home);
    // Homing has run to its end here, and no busy cursor may be left behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ConsoleWindow, InputLampsFollowTheDrive) {
    click(idc::EnableX);
    click(idc::Connect);
    velasim_set_state(0, "I3", 1);
    // Lamps start lit, so a lit third lamp proves nothing before the first tick. Waiting for its
    // neighbour, the fourth, to go dark shows that the tick has happened.
    EXPECT_TRUE(waitFor([&] { return !lit(idc::LampIn01 + 3); }));
    EXPECT_TRUE(lit(idc::LampIn01 + 2));
}

TEST_F(ConsoleWindow, RadioGroupsAreSeparate) {
    click(idc::EnableX);
    click(idc::EnableY);
    click(idc::Connect);
    // Connecting selects X without a click on its button.
    EXPECT_TRUE(window_->isChecked(idc::ControlX));
    click(idc::ControlY);
    EXPECT_FALSE(window_->isChecked(idc::ControlX));
    EXPECT_TRUE(window_->isChecked(idc::ControlY));
    EXPECT_TRUE(window_->isChecked(idc::RootArven));
    // A second click on the chosen button must not clear it, as it would with a check box.
    click(idc::ControlY);
    EXPECT_TRUE(window_->isChecked(idc::ControlY));
    click(idc::RootVorlin);
    EXPECT_FALSE(window_->isChecked(idc::RootArven));
    // Changing the root folder leaves the axis choice alone, so the two pairs do not exclude each
    // other.
    EXPECT_TRUE(window_->isChecked(idc::ControlY));
}

TEST_F(ConsoleWindow, TypedComboTextSelectsNoItem) {
    click(idc::EnableX);
    auto* unit = static_cast<QComboBox*>(control(idc::UnitX));
    // The existing text is selected so that the typing replaces it.
    unit->lineEdit()->selectAll();
    QTest::keyClicks(unit->lineEdit(), "Metric");
    QTest::keyClick(unit->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window_->comboSelection(idc::UnitX), -1);
    // An editable QComboBox adds typed text as a new item on Return by default; the count of 2
    // shows that this is turned off.
    EXPECT_EQ(unit->count(), 2);
    click(idc::Connect);
    EXPECT_EQ(g_unitTypeX, -1);
    EXPECT_EQ(logLines().first(), "First axis is K5");
    // With unit type -1 the line naming the axis as linear or rotary is missing, so the success
    // line follows directly.
    EXPECT_EQ(logLines().at(1), "Success Communication...");
}

TEST_F(ConsoleWindow, EnterDoesNothingAndEscEndsWithoutDisconnecting) {
    click(idc::EnableX);
    click(idc::Connect);
    const QStringList before = logLines();
    QTest::keyClick(control(idc::MoveDistance), Qt::Key_Return);
    control(idc::Connect)->setFocus();
    // A focused button in a QDialog is normally pressed by Return. A second connect would add log
    // lines, so the unchanged log shows that it was not.
    QTest::keyClick(control(idc::Connect), Qt::Key_Return);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(logLines(), before);
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(window_->result(), QDialog::Rejected);
    // Escape hides the dialog but leaves the connection up, unlike the close box; the fixture's
    // destructor ends it.
    EXPECT_EQ(connectionState(), 1);
}

TEST_F(ConsoleWindow, CloseBoxDisconnectsAndDestroysTheAxes) {
    click(idc::EnableX);
    click(idc::EnableY);
    click(idc::Connect);
    ASSERT_EQ(connectionState(), 1);
    window_->close();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(connectionState(), 0);
    // Null globals show that closing went through the handler that destroys the axes and did not
    // merely hide the window.
    EXPECT_EQ(g_axisX, nullptr);
    EXPECT_EQ(g_axisY, nullptr);
}

TEST_F(ConsoleWindow, AboutBoxOpensFromTheMenuEntry) {
    QAction* entry = nullptr;
    for (QAction* action : window_->systemMenu()->actions())
        if (action->text() == QString::fromUtf8("關於 Pendra(&A)..."))
            entry = action;
    ASSERT_NE(entry, nullptr);
    QString title;
    QStringList texts;
    // The box is modal, so trigger() does not return until it closes. The zero timer is queued
    // beforehand and fires inside the box's own event loop, where it reads the texts and clicks
    // the button.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // If no box is open, title and texts stay empty and the checks below fail.
        if (box == nullptr)
            return;
        title = box->windowTitle();
        for (const QLabel* label : box->findChildren<QLabel*>())
            texts << label->text();
        for (QPushButton* button : box->findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8("確定"))
                button->click();
    });
    entry->trigger();
    EXPECT_EQ(title, QString::fromUtf8("關於 Pendra"));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Pendra, 1.0 版")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ConsoleWindow, ConnectButtonCaptionWrapsInsideTheButton) {
    auto* connect = static_cast<QPushButton*>(control(idc::Connect));
    EXPECT_TRUE(connect->text().contains('\n'));
    // simplified() turns the line break and the caption's double space into single spaces, so the
    // words can be compared wherever the wrap falls.
    EXPECT_EQ(connect->text().simplified(), QString("Connect and Initial Drives"));
    const QFontMetrics metrics(connect->font());
    for (const QString& line : connect->text().split('\n'))
        EXPECT_LT(metrics.horizontalAdvance(line), connect->width()) << line.toStdString();
}

}  // namespace
}  // namespace pendra::qt
