/*
 * Turns clicks, timer ticks, menu choices and closing into calls on the dialog logic, and carries
 * out what that logic asks of the widgets. The constructor builds the controls and files them by
 * id in a map that the host methods look up. Strings cross the border as UTF-8 with "\r\n" line
 * ends in the log, while Qt keeps "\n" inside. Every way of ending the dialog meets in done(),
 * which stops the timers.
 */
#include "pendra_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

#include <stdexcept>

#include "about_box.h"
#include "dialog_builder.h"
#include "program_icon.h"
#include "vela/platform.h"

namespace pendra::qt {

PendraWindow::PendraWindow(const AxisLibrary& library, QWidget* parent) : QDialog(parent) {
    const DialogLayout& row = mainDialog();
    setWindowTitle(toQString(row.caption));
    // A top-level window of its own (task-bar entry) with caption, system menu and a
    // resizable frame, but no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Must come before the units and the controls: both are measured with the dialog's current
    // font, so a later change would leave sizes and wrapped captions wrong.
    setFont(dialogFont(row));
    const DialogUnits units(font());
    QWidget* firstTabStop = nullptr;
    for (const BuiltControl& built : buildControls(*this, row, units)) {
        if (firstTabStop == nullptr && (built.row->style & TabStop))
            firstTabStop = built.widget;
        // Such a control is shown but gets no map entry, so looking up kStaticId throws.
        if (built.row->id == kStaticId)
            continue;
        controls_[built.row->id] = built.widget;
        if (auto* button = qobject_cast<QAbstractButton*>(built.widget)) {
            // Copied because the list of built controls dies with the loop, while the lambda lives
            // on. A radio button has already updated its group when clicked arrives, and
            // setChecked() from code emits no clicked.
            const int id = built.row->id;
            connect(button, &QAbstractButton::clicked, this, [this, id] { logic_->OnCommand(id); });
        }
    }
    // Resizing moves and resizes no control.
    resize(units.toPixelsX(row.width), units.toPixelsY(row.height));

    systemMenu_ = new QMenu(this);
    auto* systemMenuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(systemMenuKey, &QShortcut::activated, this, [this] { systemMenu_->exec(mapToGlobal(QPoint(0, 0))); });

    // Comes after the controls and the menu, since the logic may use them through the host at
    // once. logic_ is assigned before OnInitDialog() runs, because the handlers call through it.
    logic_ = std::make_unique<CPendraDlg>(*this, library);
    if (logic_->OnInitDialog() && firstTabStop != nullptr)
        firstTabStop->setFocus();
}

PendraWindow::~PendraWindow() = default;

QWidget* PendraWindow::control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

// For ids that must exist: control() answers nullptr for an unknown id, this throws.
QWidget& PendraWindow::widget(int id) const {
    QWidget* found = control(id);
    if (found == nullptr)
        throw std::out_of_range("the dialog has no control " + std::to_string(id));
    return *found;
}

// Push buttons are asked before other buttons: their shown text may hold line breaks from
// wrapping, so the caption is read from the property. A log of "a\nb" comes back as "a\r\nb". A
// group box gives an empty text.
std::string PendraWindow::windowText(int id) const {
    QWidget& w = widget(id);
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(&w))
        text = edit->text();
    else if (auto* log = qobject_cast<QPlainTextEdit*>(&w))
        text = log->toPlainText().replace('\n', "\r\n");
    else if (auto* combo = qobject_cast<QComboBox*>(&w))
        text = combo->currentText();
    else if (auto* push = qobject_cast<QPushButton*>(&w))
        text = push->property("caption").toString();
    else if (auto* button = qobject_cast<QAbstractButton*>(&w))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(&w))
        text = label->text();
    return text.toStdString();
}

void PendraWindow::setWindowText(int id, const std::string& text) {
    QWidget& w = widget(id);
    const QString value = QString::fromStdString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(&w)) {
        edit->setText(value);
    } else if (auto* log = qobject_cast<QPlainTextEdit*>(&w)) {
        log->setPlainText(QString(value).replace("\r\n", "\n"));
    } else if (auto* combo = qobject_cast<QComboBox*>(&w)) {
        combo->setEditText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
        button->setProperty("caption", value);
        button->setText(value);
    } else if (auto* label = qobject_cast<QLabel*>(&w)) {
        label->setText(value);
    }
    // Refitted after each change, since a longer text may need a narrower font; edit boxes are
    // left as they are.
    fitCaption(w);
}

bool PendraWindow::isChecked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(&widget(id));
    return button != nullptr && button->isChecked();
}

// Clears no other radio button of the group, unlike a click; the caller has to do that. Qt ignores
// setChecked() on a button that isn't checkable, hence the call before it.
void PendraWindow::setChecked(int id, bool checked) {
    if (auto* button = qobject_cast<QAbstractButton*>(&widget(id))) {
        button->setCheckable(true);
        button->setChecked(checked);
    }
}

void PendraWindow::enableWindow(int id, bool enabled) { widget(id).setEnabled(enabled); }

void PendraWindow::addComboItem(int id, const std::string& text) {
    if (auto* combo = qobject_cast<QComboBox*>(&widget(id))) {
        combo->addItem(QString::fromStdString(text));
        fitCaption(*combo);
    }
}

int PendraWindow::comboSelection(int id) const {
    auto* combo = qobject_cast<QComboBox*>(&widget(id));
    if (combo == nullptr || combo->currentIndex() < 0)
        return -1;
    // Text typed into the field that differs from the selected item leaves no item selected.
    return combo->currentText() == combo->itemText(combo->currentIndex()) ? combo->currentIndex() : -1;
}

void PendraWindow::setComboSelection(int id, int index) {
    if (auto* combo = qobject_cast<QComboBox*>(&widget(id)))
        combo->setCurrentIndex(index);
}

// Counts paragraphs, not wrapped rows: an empty log has 1, "a\nb\n" has 3.
int PendraWindow::lineCount(int id) const {
    auto* log = qobject_cast<QPlainTextEdit*>(&widget(id));
    return log == nullptr ? 1 : log->document()->blockCount();
}

// This scroll bar counts in lines, not pixels, and clamps its value, so a large count just reaches
// the end. Negative counts scroll up.
void PendraWindow::scrollLines(int id, int lines) {
    if (auto* log = qobject_cast<QPlainTextEdit*>(&widget(id))) {
        QScrollBar* bar = log->verticalScrollBar();
        bar->setValue(bar->value() + lines);
    }
}

void PendraWindow::startTimer(int timerId, unsigned periodMs) {
    // A reference into the map, so the new timer is stored there. A second start with the same id
    // restarts that timer with the new period and adds no second connection.
    QTimer*& timer = timers_[timerId];
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timerId] { logic_->OnTimer(timerId); });
    }
    timer->start(static_cast<int>(periodMs));
}

void PendraWindow::pause(unsigned milliseconds) { vela::platform::sleepMs(milliseconds); }

// Over every window of the program, not just this one: the whole program waits.
void PendraWindow::setBusyCursor(bool busy) {
    // Override cursors stack: each true needs its own false, or the wait cursor stays.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void PendraWindow::appendSystemMenuEntry(unsigned commandId, const std::string& text) {
    systemMenu_->addSeparator();
    QAction* entry = systemMenu_->addAction(QString::fromStdString(text));
    connect(entry, &QAction::triggered, this, [this, commandId] { logic_->OnSysCommand(commandId); });
}

void PendraWindow::setIcon(int) { setWindowIcon(programIcon()); }

void PendraWindow::runAboutBox() {
    // exec() runs its own event loop, so timers keep reaching the logic while the box is open.
    AboutBox about(this);
    about.exec();
}

void PendraWindow::done(int result) {
    for (auto& [id, timer] : timers_)
        timer->stop();
    QDialog::done(result);
}

void PendraWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Swallowed here, because QDialog would otherwise click the default button.
        event->accept();
        return;
    }
    // Esc ends the dialog through the framework, without the close handler.
    QDialog::keyPressEvent(event);
}

void PendraWindow::closeEvent(QCloseEvent* event) {
    // Runs while the timers are still going; the base class then rejects the dialog, which leads
    // to done().
    logic_->OnClose();
    QDialog::closeEvent(event);
}

void PendraWindow::contextMenuEvent(QContextMenuEvent* event) { systemMenu_->exec(event->globalPos()); }

}  // namespace pendra::qt
