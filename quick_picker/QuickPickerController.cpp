/*
 * Runs a search panel whose field filters the library and whose selected row is pasted on
 * acceptance. Store changes and edits in the field lead to reload, which gets the matching indexes
 * from m_filter, fills the row model, selects the first row and updates the count. Keys in the
 * field pass through eventFilter to handleCommand, which moves the selection, accepts or closes.
 * toggle notes the active window before showing the panel, and orderOut hands the keyboard back to
 * it, which has to happen before paste. m_preparation builds search forms in slices between events
 * while the panel is visible.
 */
#include "quick_picker/QuickPickerController.h"

#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/WindowActivation.h"
#include "platform/ui/SearchClearButton.h"
#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"
#include "quick_picker/QuickPickerRowDelegate.h"
#include "quick_picker/QuickPickerRowModel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

QuickPickerController::QuickPickerController(SnippetStore& store, const StatusCenter& statusCenter,
                                             WindowActivation& windows,
                                             std::function<void(const Snippet&)> paste,
                                             std::function<void(const QString&)> announce, QObject* parent)
    : QObject(parent), paste(std::move(paste)), announce(std::move(announce)), m_store(store),
      m_windows(windows), m_rowModel(new QuickPickerRowModel(statusCenter, this)) {
    // Comes before reload, which needs the search field and the table made here.
    buildPanel();
    m_preparation.setSingleShot(true);
    // A zero timer fires once waiting events are handled, and the handler starts it again while
    // forms are missing. With 2,500 unprepared snippets it runs three times, for 1,000, 1,000 and
    // 500.
    m_preparation.setInterval(0);
    connect(&m_preparation, &QTimer::timeout, this, [this] {
        // A part takes a few milliseconds, so typing is answered between parts.
        constexpr qsizetype snippetsAPart = 1000;
        if (m_panel->isVisible() && !m_filter.prepare(m_store.snippets(), snippetsAPart))
            m_preparation.start();
    });
    connect(&m_store, &SnippetStore::snippetsChanged, this, [this] { reload(m_store.snippets()); });
    connect(&m_store, &SnippetStore::draftRevisionChanged, this, [this] { reload(m_store.snippets()); });
    reload(m_store.snippets());
}

QuickPickerController::~QuickPickerController() {
    // The panel is created without a parent, so Qt's ownership does not delete it; its child
    // widgets go with it.
    delete m_panel;
}

void QuickPickerController::buildPanel() {
    m_panel = new QuickPickerPanel();
    // The QPointer becomes null when the controller is destroyed, so a late call returns false
    // instead of reaching a dead object.
    m_panel->command = [controller = QPointer(this)](Command command) {
        return controller && controller->handleCommand(command);
    };
    connect(m_panel, &QuickPickerPanel::resignedKey, this, &QuickPickerController::orderOut);

    m_searchField = new QLineEdit(m_panel);
    m_searchField->setPlaceholderText(searchPlaceholder);
    m_searchField->setAccessibleName(searchPlaceholder);
    SearchClearButton::enable(*m_searchField);
    if (auto* clearButton = m_searchField->findChild<QToolButton*>())
        clearButton->setAccessibleName(clearSearchLabel);
    m_searchField->installEventFilter(this);
    // Every change filters: typing, the clear button, and text that a screen reader sets.
    connect(m_searchField, &QLineEdit::textChanged, this, [this] { reload(m_store.snippets()); });

    m_table = new QTableView(m_panel);
    m_table->setModel(m_rowModel);
    m_table->setItemDelegate(new QuickPickerRowDelegate(m_table));
    m_table->horizontalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(QuickPickerRowDelegate::rowHeight);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Typing stays in the search field.
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setAccessibleName(tableLabel);
    m_table->setMinimumHeight(120);
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_table, &QTableView::doubleClicked, this, &QuickPickerController::acceptSelection);

    m_countLabel = new QLabel(m_panel);
    m_countLabel->setTextFormat(Qt::PlainText);
    SystemColorBinding::bind(*m_countLabel, {QPalette::WindowText}, SystemColors::secondaryLabel);

    auto* stack = new QVBoxLayout(m_panel);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(10);
    stack->addWidget(m_searchField);
    stack->addWidget(m_table, 1);
    stack->addWidget(m_countLabel);
}

QString QuickPickerController::countText(qsizetype libraryCount, qsizetype rowCount) {
    // Tested first, because an empty library has no rows either and would otherwise be reported as
    // a search without matches.
    if (libraryCount == 0)
        return emptyLibraryText;
    if (rowCount == 0)
        return noMatchesText;
    return QString::number(rowCount) +
           (rowCount == 1 ? QStringLiteral(" matching snippet") : QStringLiteral(" matching snippets"));
}

qsizetype QuickPickerController::rowCount() const {
    return m_rowModel->snippetCount();
}

const Snippet& QuickPickerController::rowAt(qsizetype row) const {
    return m_rowModel->snippetAt(row);
}

void QuickPickerController::toggle() {
    if (m_panel->isVisible()) {
        orderOut();
        return;
    }
    {
        // Without the blocker, clearing old text would run reload through textChanged just before
        // the explicit reload below.
        const QSignalBlocker quiet(m_searchField);
        m_searchField->clear();
    }
    // A composition left open by the last showing would otherwise keep eventFilter from handling
    // the picker's keys.
    m_composing = false;
    reload(m_store.snippets());
    centreOnScreenUnderMouse();
    // Read before show, after which the panel itself could be the active window.
    m_previousWindow = m_windows.activeWindow();
    m_panel->show();
    m_preparation.start();
    m_panel->raise();
    m_panel->activateWindow();
    m_searchField->setFocus(Qt::ActiveWindowFocusReason);
    announce(m_countLabel->text());
    if (const int row = selectedRow(); row >= 0)
        announce(rowDescription(rowAt(row)));
}

void QuickPickerController::centreOnScreenUnderMouse() {
    const QPoint mouse = QCursor::pos();
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto screen = std::find_if(screens.begin(), screens.end(), [&](const QScreen* candidate) {
        return candidate->geometry().contains(mouse);
    });
    if (screen == screens.end())
        return;
    // The full geometry found the screen; the available one leaves out docks and bars. With 1920 x
    // 1040 available at (0, 40), a 600 x 400 panel goes to x = 0 + 1320 / 2 = 660 and y = 40 + 640
    // / 2 = 360.
    const QRect visible = (*screen)->availableGeometry();
    m_panel->move(visible.x() + (visible.width() - m_panel->width()) / 2,
                  visible.y() + (visible.height() - m_panel->height()) / 2);
}

void QuickPickerController::orderOut() {
    if (!m_panel->isVisible())
        return;
    // Only a panel that holds the keyboard gives it back; one that lost it leaves it where the user put it.
    const bool handBack = m_panel->isKeyWindow();
    // Emptied as it is read, so the noted window serves for one closing only.
    const std::optional<quint64> previous = std::exchange(m_previousWindow, std::nullopt);
    m_panel->hide();
    if (handBack && previous)
        m_windows.activate(*previous);
    m_preparation.stop();
}

bool QuickPickerController::isKeyWindow() const {
    return m_panel->isKeyWindow();
}

void QuickPickerController::reload(const QList<Snippet>& snippets) {
    const qsizetype oldCount = rowCount();
    // matching returns positions in `snippets`, so the row model must be given the same list.
    m_rowModel->setRows(snippets, m_filter.matching(snippets, m_searchField->text()));
    // The forms are kept while the panel is shown or a hidden one still has a query to follow.
    if (m_panel->isVisible())
        m_preparation.start();
    else if (m_searchField->text().isEmpty())
        m_filter.release();
    if (rowCount() > 0)
        selectRow(0);

    const QString count = countText(snippets.size(), rowCount());
    m_countLabel->setText(count);
    if (!m_panel->isVisible())
        return;
    // Going from 12 matches to 3 announces the count and then the row; from 12 to another 12 only
    // the row is read out.
    if (rowCount() != oldCount)
        announce(count);
    if (const int row = selectedRow(); row >= 0)
        announce(rowDescription(rowAt(row)));
}

bool QuickPickerController::handleCommand(Command command) {
    switch (command) {
    case Command::moveUp:
        moveSelection(-1);
        break;
    case Command::moveDown:
        moveSelection(1);
        break;
    case Command::insertNewline:
        accept();
        break;
    case Command::cancelOperation:
        orderOut();
        break;
    }
    // True even when nothing moved or could be accepted, so eventFilter keeps the key from the
    // search field. A key that stands for no command does go on to the field.
    return true;
}

void QuickPickerController::moveSelection(int delta) {
    if (rowCount() == 0)
        return;
    // The selection stops at the ends: on the last of 5 rows, moving down gives clamp(5, 0, 4) =
    // 4. Without a selection selectedRow is -1, so either direction lands on row 0. The check for
    // no rows is needed because clamp is undefined when the upper bound is below the lower.
    const int row = std::clamp(selectedRow() + delta, 0, int(rowCount()) - 1);
    selectRow(row);
    announce(rowDescription(rowAt(row)));
}

void QuickPickerController::accept() {
    if (!isKeyWindow())
        return;
    // A copy, so that it does not depend on the row model once the panel is closing.
    const std::optional<Snippet> snippet = selectedSnippet();
    if (!snippet)
        return;
    orderOut();
    // If the panel still holds the keyboard after orderOut, the snippet is dropped rather than
    // pasted into the panel itself.
    if (!isKeyWindow())
        paste(*snippet);
}

void QuickPickerController::acceptSelection() {
    accept();
}

std::optional<Snippet> QuickPickerController::selectedSnippet() const {
    const int row = selectedRow();
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    return rowAt(row);
}

QString QuickPickerController::rowDescription(const Snippet& snippet) const {
    return m_rowModel->rowDescription(snippet);
}

int QuickPickerController::selectedRow() const {
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void QuickPickerController::selectRow(int row) {
    const QModelIndex index = m_rowModel->index(row);
    // Selected, not current: a current row would tell screen readers it has the keyboard, which stays in
    // the search field.
    m_table->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(index);
}

bool QuickPickerController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_searchField)
        return false;
    if (event->type() == QEvent::InputMethod) {
        // Preedit text means a composition is open; while it lasts, Return and the arrows belong
        // to the input method. An event with an empty preedit, as when the text is committed,
        // clears the flag.
        m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        return false;
    }
    if (event->type() != QEvent::KeyPress || m_composing)
        return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    // With a modifier held the keys keep what they do in the text.
    if (QuickPickerPanel::hasModifier(key))
        return false;
    const std::optional<Command> command = QuickPickerPanel::commandForKey(key);
    return command && handleCommand(*command);
}
