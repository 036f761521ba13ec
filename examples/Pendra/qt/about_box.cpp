#include "about_box.h"

#include <QPushButton>

#include "dialog_builder.h"
#include "program_icon.h"

namespace pendra::qt {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    const DialogSpec& spec = aboutDialog();
    setWindowTitle(toQString(spec.caption));
    setWindowIcon(programIcon());
    // A modal frame with caption and system menu: no resizing, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(dialogFont(spec));
    const DialogUnits units(font());
    for (const BuiltControl& control : buildControls(*this, spec, units)) {
        if (control.spec->id == kAboutOkId)
            connect(static_cast<QPushButton*>(control.widget), &QPushButton::clicked, this, &QDialog::accept);
    }
    setFixedSize(units.toPixelsX(spec.width), units.toPixelsY(spec.height));
}

}  // namespace pendra::qt
