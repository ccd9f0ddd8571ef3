/*
 * Builds one checkable tool button per option and puts them in an exclusive group whose ids are
 * the options' positions in the list. The same positions are what current(), setCurrent(),
 * button() and the chosen signal deal in. The constructor checks no button, so the first choice is
 * up to the owner.
 */
#include "snippets_window/SegmentedPicker.h"

#include "platform/DesktopStyle.h"
#include "snippets_window/SnippetsWindowSymbols.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

SegmentedPicker::SegmentedPicker(const QString& accessibleName, const QList<Option>& options,
                                 bool showsTitles, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)) {
    setAccessibleName(accessibleName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < options.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setText(options[i].title);
        button->setAccessibleName(options[i].title);
        button->setCheckable(true);
        button->setAutoRaise(false);
        DesktopStyle::makeSegment(*button);
        if (!options[i].symbol.isEmpty())
            button->setIcon(SnippetsWindowSymbols::icon(options[i].symbol));
        button->setToolButtonStyle(options[i].symbol.isEmpty() ? Qt::ToolButtonTextOnly
                                   : showsTitles               ? Qt::ToolButtonTextBesideIcon
                                                               : Qt::ToolButtonIconOnly);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    // idClicked comes from clicks and not from setChecked(), so setCurrent() can follow a model
    // without sending chosen back to it.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::chosen);
}

// Returns -1 until a click or setCurrent() has checked a button.
int SegmentedPicker::current() const {
    return m_group->checkedId();
}

// A position outside the list finds no button and leaves the choice as it is.
void SegmentedPicker::setCurrent(int option) {
    if (QAbstractButton* button = m_group->button(option))
        button->setChecked(true);
}

QToolButton* SegmentedPicker::button(int option) const {
    return static_cast<QToolButton*>(m_group->button(option));
}
