#include "dialog_builder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>

#include "program_icon.h"

namespace pendra::qt {
namespace {

// Height of a combo box's own field; the template's height is its dropped list.
constexpr int kComboFieldHeight = 12;
// Room a push button keeps between its frame and a wrapped caption.
constexpr int kButtonTextMargin = 6;
// Narrowest a caption is condensed to, in percent of the font's width.
constexpr int kMinimumStretch = 75;
// Glyphs that reach lowest below the baseline.
const QString kDescenders = QStringLiteral("_gjpqy,;");

// An auto radio button as the dialog manager has it: a click checks it (a
// second click keeps it checked) and clears the other buttons of its group,
// while checking it from code touches nothing else.
class AutoRadioButton final : public QRadioButton {
public:
    using QRadioButton::QRadioButton;
    std::vector<AutoRadioButton*> group;

protected:
    void nextCheckState() override {
        setChecked(true);
        for (AutoRadioButton* other : group)
            if (other != this)
                other->setChecked(false);
    }
};

// Breaks a caption at blanks so each line fits width, as a multi-line button does.
QString wrapCaption(const QString& caption, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString line;
    int start = 0;
    while (start < caption.size()) {
        int end = caption.indexOf(' ', start);
        if (end < 0)
            end = static_cast<int>(caption.size());
        const QString word = caption.mid(start, end - start);
        const QString candidate = line.isEmpty() ? word : line + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate.trimmed()) > width) {
            lines << line.trimmed();
            line = word;
        } else {
            line = candidate;
        }
        // Blanks stay inside a line; the one at a break goes.
        int blanks = end;
        while (blanks < caption.size() && caption[blanks] == ' ')
            ++blanks;
        line += caption.mid(end, blanks - end);
        start = blanks;
    }
    if (!line.trimmed().isEmpty())
        lines << line.trimmed();
    return lines.join('\n');
}

QWidget* makeEditBox(QWidget& parent, const ControlLayout& row) {
    if (row.style & MultiLine) {
        auto* edit = new QPlainTextEdit(&parent);
        edit->setReadOnly((row.style & ReadOnly) != 0);
        edit->setLineWrapMode((row.style & AutoHScroll) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy((row.style & VScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (row.style & StaticEdge)
            edit->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        return edit;
    }
    auto* edit = new QLineEdit(&parent);
    edit->setReadOnly((row.style & ReadOnly) != 0);
    return edit;
}

QWidget* makeControl(QWidget& parent, const ControlLayout& row, const QRect& place) {
    const QString caption = toQString(row.caption);
    switch (row.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(&parent);
        button->setProperty("caption", caption);
        button->setText((row.style & MultiLine)
                            ? wrapCaption(caption, QFontMetrics(parent.font()), place.width() - 2 * kButtonTextMargin)
                            : caption);
        // Enter never clicks a button of its own accord: only the default button, where there is one.
        button->setAutoDefault(false);
        button->setDefault((row.style & DefaultButton) != 0);
        return button;
    }
    case ControlKind::AutoRadioButton: return new AutoRadioButton(caption, &parent);
    case ControlKind::AutoCheckBox: return new QCheckBox(caption, &parent);
    case ControlKind::GroupBox: return new QGroupBox(caption, &parent);
    case ControlKind::StaticText: {
        auto* label = new QLabel(caption, &parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A left-aligned static text wraps at blanks and clips what does not fit.
        label->setWordWrap(true);
        return label;
    }
    case ControlKind::EditBox: {
        QWidget* edit = makeEditBox(parent, row);
        if (row.style & ReadOnly) {
            // A read-only edit box has the dialog's face colour, not the white of an editable one.
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
        }
        return edit;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(&parent);
        combo->setEditable(true);
        // Typing and pressing Enter must not add the text to the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setDuplicatesEnabled(true);
        return combo;
    }
    case ControlKind::Icon: {
        auto* icon = new QLabel(&parent);
        const int size = std::min(place.width(), place.height());
        icon->setPixmap(programIcon().pixmap(size, size));
        return icon;
    }
    }
    return nullptr;
}

// Pixels a caption may take inside its control.
int captionRoom(const QWidget& control) {
    const QStyle* style = control.style();
    if (qobject_cast<const QLabel*>(&control) != nullptr)
        return control.width();
    if (qobject_cast<const QRadioButton*>(&control) != nullptr)
        return control.width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &control) -
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &control);
    if (qobject_cast<const QCheckBox*>(&control) != nullptr)
        return control.width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &control) -
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &control);
    if (qobject_cast<const QPushButton*>(&control) != nullptr)
        return control.width() - 2 * kButtonTextMargin;
    if (const auto* combo = qobject_cast<const QComboBox*>(&control)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = true;
        option.rect = combo->rect();
        // Less the inner margins of the field's line edit.
        return style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 4;
    }
    return -1;
}

QStringList captionLines(const QWidget& control) {
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return label->text().split('\n');
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control))
        return button->text().split('\n');
    if (const auto* combo = qobject_cast<const QComboBox*>(&control)) {
        QStringList items{combo->currentText()};
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    return {};
}

Qt::FocusPolicy focusPolicy(const ControlLayout& row) {
    if (row.style & TabStop)
        return Qt::StrongFocus;
    switch (row.kind) {
    case ControlKind::PushButton:
    case ControlKind::AutoRadioButton:
    case ControlKind::AutoCheckBox: return Qt::ClickFocus;
    default: return Qt::NoFocus;
    }
}

// The system's MulDiv: the product divided, rounded half away from zero.
int mulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QFont dialogFont(const DialogLayout& dialog) {
    QFont font(toQString(dialog.fontFace));
    font.setFamilies({toQString(dialog.fontFace), "AR PL UMing TW", "AR PL UMing HK", "AR PL New Sung",
                      "Noto Serif CJK TC", "Noto Sans CJK TC"});
    font.setStyleHint(QFont::Serif);
    font.setPointSize(dialog.fontPointSize);
    return font;
}

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The system's average width: the 52 Latin letters, rounded as it rounds them.
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    baseWidth_ = (letters / 26 + 1) / 2;
    baseHeight_ = metrics.height();
}

int DialogUnits::toPixelsX(int dialogUnits) const { return mulDiv(dialogUnits, baseWidth_, 4); }
int DialogUnits::toPixelsY(int dialogUnits) const { return mulDiv(dialogUnits, baseHeight_, 8); }

QRect DialogUnits::toPixels(const DluRect& rect) const {
    const int left = toPixelsX(rect.x);
    const int top = toPixelsY(rect.y);
    return QRect(left, top, toPixelsX(rect.x + rect.width) - left, toPixelsY(rect.y + rect.height) - top);
}

void fitCaption(QWidget& control) {
    const int room = captionRoom(control);
    if (room <= 0 || control.parentWidget() == nullptr)
        return;
    const QStringList lines = captionLines(control);
    QFont font = control.parentWidget()->font();
    for (int stretch = 100; stretch >= kMinimumStretch; stretch -= 5) {
        font.setStretch(stretch);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        if (widest <= room)
            break;
    }
    control.setFont(font);
}

void useClassicStyle() {
    if (!qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE"))
        return;
    if (QStyle* classic = QStyleFactory::create("Windows"))
        QApplication::setStyle(classic);
}

std::vector<BuiltControl> buildControls(QWidget& parent, const DialogLayout& dialog, const DialogUnits& units) {
    std::vector<BuiltControl> built;
    std::vector<AutoRadioButton*> radioGroup;
    QWidget* previousTabStop = nullptr;
    for (const ControlLayout& row : dialog.controls) {
        DluRect rect = row.rect;
        if (row.kind == ControlKind::ComboBox)
            rect.height = kComboFieldHeight;
        QRect place = units.toPixels(rect);
        // Some fallback fonts hang their underscores and descenders below the line they
        // report; a static text grows downwards to show them.
        if (row.kind == ControlKind::StaticText) {
            const QFontMetrics metrics(parent.font());
            place.setHeight(
                std::max(place.height(), metrics.ascent() + metrics.boundingRect(kDescenders).bottom() + 1));
        }
        QWidget* widget = makeControl(parent, row, place);
        widget->setGeometry(place);
        widget->setFocusPolicy(focusPolicy(row));
        fitCaption(*widget);

        if (row.style & GroupStart)
            radioGroup.clear();
        if (auto* radio = dynamic_cast<AutoRadioButton*>(widget)) {
            radio->setAutoExclusive(false);
            radioGroup.push_back(radio);
            for (AutoRadioButton* member : radioGroup)
                member->group = radioGroup;
        }
        if (row.style & TabStop) {
            if (previousTabStop != nullptr)
                QWidget::setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        }
        built.push_back({&row, widget});
    }
    // Group boxes only frame the controls around them.
    for (const BuiltControl& control : built)
        if (control.row->kind == ControlKind::GroupBox)
            control.widget->lower();
    return built;
}

}  // namespace pendra::qt
