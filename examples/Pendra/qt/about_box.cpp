#include "about_box.h"

#include <QPushButton>

#include "dialog_builder.h"
#include "program_icon.h"

namespace pendra::qt {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    const DialogLayout& row = aboutDialog();
    setWindowTitle(toQString(row.caption));
    setWindowIcon(programIcon());
    // A modal frame with caption and system menu: no resizing, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(dialogFont(row));
    const DialogUnits units(font());
    for (const BuiltControl& control : buildControls(*this, row, units)) {
        if (control.row->id == kAboutOkId)
            connect(static_cast<QPushButton*>(control.widget), &QPushButton::clicked, this, &QDialog::accept);
    }
    setFixedSize(units.toPixelsX(row.width), units.toPixelsY(row.height));
}

}  // namespace pendra::qt
