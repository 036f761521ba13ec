// The about box, built from its template of the layout table.
#pragma once

#include <QDialog>

namespace pendra::qt {

class AboutBox final : public QDialog {
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace pendra::qt
