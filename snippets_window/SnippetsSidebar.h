#pragma once

#include <QWidget>

class EmptyStateOverlay;
class FindByShortcutControls;
class QHBoxLayout;
class QListView;
class SegmentedPicker;
class SnippetRowActions;
class SnippetRowsModel;
class SnippetsFooter;
class SnippetsWindowModel;

// The list mode's sidebar: the search field, the sort picker with Find by Shortcut, the shortcut chip, the
// snippet list (a model and a delegate) with its empty-list overlay, and the footer.
class SnippetsSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 240;
    static constexpr int idealWidth = 300;
    static constexpr int maximumWidth = 520;

    SnippetsSidebar(SnippetsWindowModel& model, SnippetRowsModel& rows, SnippetRowActions& actions,
                    QWidget* parent = nullptr);

    // Takes the Find by Shortcut button into the header and the chip under it.
    void placeFindControls(FindByShortcutControls& controls);

    QListView* list() const { return m_list; }
    SnippetsFooter* footer() const { return m_footer; }
    EmptyStateOverlay* overlay() const { return m_overlay; }

private:
    SnippetsWindowModel& m_model;
    QHBoxLayout* m_header;
    QHBoxLayout* m_chipRow;
    SegmentedPicker* m_sortPicker;
    QListView* m_list;
    EmptyStateOverlay* m_overlay;
    SnippetsFooter* m_footer;
};
