// The console's main dialog on Qt: the widgets of the layout table, the host
// interface the dialog logic works through, and the events it forwards.
//
// The window has no system menu a program can extend on Linux, so the entries
// the logic appends to it ("關於 Pendra(&A)...") make up the dialog's context
// menu (right click, or Alt+Space).
#pragma once

#include <QDialog>
#include <QString>

#include <map>
#include <memory>

#include "pendra/axis_library.h"
#include "pendra/host.h"
#include "pendra/pendra_dlg.h"

class QMenu;
class QTimer;

namespace pendra::qt {

class PendraWindow final : public QDialog, public DialogHost {
public:
    explicit PendraWindow(const AxisLibrary& library, QWidget* parent = nullptr);
    ~PendraWindow() override;

    // The widget of a control id of the layout table, or nullptr.
    QWidget* control(int id) const;
    // The dialog logic: scripted sessions wait on it for the end of a long call.
    CPendraDlg& logic() const { return *logic_; }
    // The menu that stands in for the system menu.
    QMenu* systemMenu() const { return systemMenu_; }

    // DialogHost
    std::string windowText(int id) const override;
    void setWindowText(int id, const std::string& text) override;
    bool isChecked(int id) const override;
    void setChecked(int id, bool checked) override;
    void enableWindow(int id, bool enabled) override;
    void addComboItem(int id, const std::string& text) override;
    int comboSelection(int id) const override;
    void setComboSelection(int id, int index) override;
    int lineCount(int id) const override;
    void scrollLines(int id, int lines) override;
    void startTimer(int timerId, unsigned periodMs) override;
    void pause(unsigned milliseconds) override;
    void setBusyCursor(bool busy) override;
    void appendSystemMenuEntry(unsigned commandId, const std::string& text) override;
    void setIcon(int iconId) override;
    void runAboutBox() override;

    // The OK command (Enter) does nothing.
    void accept() override {}
    // The dialog's end, by Esc or by the close box: its timers end with it.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget& widget(int id) const;

    std::map<int, QWidget*> controls_;
    std::map<int, QTimer*> timers_;
    QMenu* systemMenu_ = nullptr;
    std::unique_ptr<CPendraDlg> logic_;
};

}  // namespace pendra::qt
