// Makes Qt widgets from a dialog template of the layout table, placed as the
// dialog manager places them: positions and sizes in dialog units, converted
// to pixels from the dialog font's average character width and height.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include <string_view>
#include <vector>

#include "pendra/layout.h"

namespace pendra::qt {

QString toQString(std::string_view text);

// The dialog's font, or the nearest installed Traditional Chinese font of the same (Ming) style.
QFont dialogFont(const DialogLayout& dialog);

// Dialog units of a font: a horizontal unit is a quarter of the average
// character width, a vertical unit an eighth of the character height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int toPixelsX(int dialogUnits) const;
    int toPixelsY(int dialogUnits) const;
    QRect toPixels(const DluRect& rect) const;
    int baseWidth() const { return baseWidth_; }
    int baseHeight() const { return baseHeight_; }

private:
    int baseWidth_ = 0;
    int baseHeight_ = 0;
};

struct BuiltControl {
    const ControlLayout* row = nullptr;
    QWidget* widget = nullptr;
};

// Creates the controls of dialog as children of parent, in template order, with
// their tab order, focus rules and radio groups. Returns every control made.
std::vector<BuiltControl> buildControls(QWidget& parent, const DialogLayout& dialog, const DialogUnits& units);

// The places were made for the dialog font's own Latin letters, which are
// narrower than those of the fallback fonts. Where a control's caption (or a
// combo box's longest item) does not fit, its font is condensed just enough.
// Call again after the caption or the items change.
void fitCaption(QWidget& control);

// The classic look the dialog was drawn for (flat group frames, etched grey
// text of disabled controls), unless the user chose a style (QT_STYLE_OVERRIDE).
void useClassicStyle();

}  // namespace pendra::qt
