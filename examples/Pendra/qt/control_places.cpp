#include "control_places.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "dialog_builder.h"

namespace pendra::qt {
namespace {

QPoint clickPoint(const QWidget& control) {
    QStyle::SubElement box;
    if (qobject_cast<const QCheckBox*>(&control) != nullptr)
        box = QStyle::SE_CheckBoxClickRect;
    else if (qobject_cast<const QRadioButton*>(&control) != nullptr)
        box = QStyle::SE_RadioButtonClickRect;
    else
        return control.geometry().center();
    QStyleOptionButton option;
    option.initFrom(&control);
    option.text = static_cast<const QAbstractButton&>(control).text();
    return control.mapToParent(control.style()->subElementRect(box, &option, &control).center());
}

}  // namespace

std::vector<ControlPlace> controlPlaces(const DialogLayout& dialog) {
    QDialog window;
    window.setFont(dialogFont(dialog));
    const DialogUnits units(window.font());
    std::vector<ControlPlace> places;
    for (const BuiltControl& built : buildControls(window, dialog, units))
        if (built.row->id != kStaticId)
            places.push_back({built.row->id, clickPoint(*built.widget)});
    return places;
}

}  // namespace pendra::qt
