/*
 * Walks a shown window's widget tree and writes one line for each text that does not fit, hole
 * around wrapped text, cut prompt or pair of overlapping siblings. `problems` first lets the
 * layouts settle, then `audit` runs the checks on a widget and descends into its visible children,
 * and the warnings caught meanwhile are added last. Those warnings come from a message handler
 * that is installed for the lifetime of a `LayoutAudit` and finds the object through a global
 * pointer. Messages may be logged on other threads, so one mutex guards that pointer and the list
 * of warnings.
 */
#include "tests/support/LayoutAudit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QRubberBand>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QWidget>
#include <cstdio>

namespace {

// Guards `innermostAudit` and the warnings and previous handler of the audit it points to. It is
// not recursive, so nothing that may log a Qt message should run while it is held.
QMutex auditMutex;
// A Qt message handler is a plain function without an object, so `record` finds the audit to write
// to here.
LayoutAudit* innermostAudit = nullptr;

QString sizeText(const QSize& size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Names a widget in a problem line by its object name, or else its class, followed by its text: a
// button without an object name gives QPushButton "Restore". The accessible name is used only for
// widgets of none of the classes tested before it, so a label with an empty text is named without
// one.
QString describe(const QWidget* widget) {
    QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                  : widget->objectName();
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        text = combo->currentText();
    else if (!widget->accessibleName().isEmpty())
        text = widget->accessibleName();
    // A text of 61 characters or more becomes 57 characters and three dots, 60 in all.
    if (text.size() > 60)
        text = text.left(57) + QStringLiteral("...");
    // Line breaks are written as two visible characters, so that a problem stays on one line.
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return text.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, text);
}

// Our own controls that carry a text of their own drawing (key caps, fields) declare a minimum size hint and
// an accessible name; Qt's own classes are named below.
bool isOwnTextControl(const QWidget* widget) {
    // A widget with a layout is a container, and its children are audited on their own.
    if (widget->metaObject()->className()[0] == 'Q' || widget->layout() != nullptr)
        return false;
    // A plain widget without a layout has an invalid minimum hint, which leaves `checkFit` nothing
    // to compare with.
    if (!widget->minimumSizeHint().isValid())
        return false;
    if (!widget->accessibleName().isEmpty())
        return true;
    // A control may give its name only through its accessibility interface, so that is asked last.
    // The query takes a non-const object, hence the cast.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    return accessible != nullptr && !accessible->text(QAccessible::Name).isEmpty();
}

// Decides which widgets `checkFit` measures. Labels and buttons count only when they have a text,
// so an icon button is left out, while fields, combo boxes, spin boxes and tab bars count even
// when empty.
bool bearsText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().isEmpty();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !button->text().isEmpty();
    if (qobject_cast<const QLineEdit*>(widget) != nullptr ||
        qobject_cast<const QComboBox*>(widget) != nullptr ||
        qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
        qobject_cast<const QTabBar*>(widget) != nullptr)
        return true;
    return isOwnTextControl(widget);
}

// A line edit inside a spin box or a combo box is sized by its owner, which the audit checks instead.
bool isPartOfOwner(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    return qobject_cast<const QLineEdit*>(widget) != nullptr &&
           (qobject_cast<const QAbstractSpinBox*>(parent) != nullptr ||
            qobject_cast<const QComboBox*>(parent) != nullptr);
}

// Focus frames and rubber bands are drawn over other widgets by design, so they take no part in
// the overlap check.
bool isOverlay(const QWidget* widget) {
    return qobject_cast<const QFocusFrame*>(widget) != nullptr ||
           qobject_cast<const QRubberBand*>(widget) != nullptr;
}

// A note that takes no clicks, laid over the blank viewport of a list or table without rows (as "No matching
// snippets"), hides nothing.
bool isNoteOverEmptyView(const QWidget* note, const QWidget* other) {
    const auto* view = qobject_cast<const QAbstractItemView*>(other);
    if (view == nullptr || !note->testAttribute(Qt::WA_TransparentForMouseEvents))
        return false;
    // A view without a model counts as empty.
    if (view->model() != nullptr && view->model()->rowCount(view->rootIndex()) > 0)
        return false;
    // The note and the view are siblings, so the viewport is mapped into their parent's
    // coordinates before the comparison.
    const QRect viewport(view->viewport()->mapTo(view->parentWidget(), QPoint(0, 0)),
                         view->viewport()->size());
    // The shared area must lie wholly in the viewport. With a frame of 1 px, a 200x150 list has a
    // 198x148 viewport at (1,1), so a note over the whole list touches the frame and is still
    // reported.
    return viewport.contains(note->geometry() & view->geometry());
}

bool isScrollViewport(const QWidget* widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area != nullptr && area->viewport() == widget;
}

// The part of the widget that its ancestors leave on screen, in its own coordinates, up to the window or to a
// scroll area's viewport (which shows the rest when scrolled).
QRect shownRect(const QWidget* widget) {
    QRect shown = widget->rect();
    QPoint offset;
    const QWidget* child = widget;
    while (!child->isWindow() && !isScrollViewport(child->parentWidget())) {
        // `offset` is the widget's place in the current parent, so shifting the parent's rectangle
        // back by it gives that rectangle in the widget's coordinates. A 100x24 button at (30,0)
        // in a 40x40 box gets (-30,0 40x40), which leaves 10x24 of it shown.
        offset += child->pos();
        const QWidget* parent = child->parentWidget();
        shown &= parent->rect().translated(-offset);
        child = parent;
    }
    return shown;
}

// A word-wrapped label a line or more taller than its lines need, whose text floats in the middle of a hole
// (its lines measured for a narrower width than it got, as layouts do with a label whose size policy lost its
// height-for-width flag).
void checkNoHole(const QLabel* label, QStringList& problems) {
    if (!label->wordWrap() || (label->alignment() & Qt::AlignTop))
        return;
    const int needed = label->heightForWidth(label->width());
    const int hole = label->height() - needed;
    // Slack below one line spacing is accepted. With a spacing of 17 px, 36 px too many are
    // reported and 2 px are not. A label that cannot tell a height for its width gives no positive
    // `needed` and is skipped.
    if (needed > 0 && hole >= label->fontMetrics().lineSpacing())
        problems << QStringLiteral("%1 is %2, %3 px taller than the %4 px its lines need")
                        .arg(describe(label), sizeText(label->size()))
                        .arg(hole)
                        .arg(needed);
}

// The width the field leaves its text: what it shows of its prompt must be the whole prompt.
void checkPromptFits(const QLineEdit* edit, QStringList& problems) {
    if (edit->placeholderText().isEmpty())
        return;
    // The option is filled by hand because the line edit's own method for it is protected. The
    // style then answers for the frame and size the field has now.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    // Qt's line edit keeps two pixels either side of its text.
    const int room = contents.width() - margins.left() - margins.right() - 2 * 2;
    const int needed = edit->fontMetrics().horizontalAdvance(edit->placeholderText());
    // The prompt is measured even when the field holds a text that hides it at the moment. An
    // exact fit passes.
    if (room < needed)
        problems << QStringLiteral("%1 leaves %2 px to its prompt \"%3\", which needs %4 px")
                        .arg(describe(edit))
                        .arg(room)
                        .arg(edit->placeholderText())
                        .arg(needed);
}

void checkFit(const QWidget* widget, QStringList& problems) {
    const QSize minimum = widget->minimumSizeHint();
    if (!minimum.isValid())
        return;
    const QSize size = widget->size();
    int neededHeight = minimum.height();
    const auto* label = qobject_cast<const QLabel*>(widget);
    // The minimum hint does not know the width a wrapped label was given, so its lines are
    // measured again at that width; a narrower label needs more height.
    if (label != nullptr && label->wordWrap() && label->hasHeightForWidth())
        neededHeight = qMax(neededHeight, label->heightForWidth(size.width()));
    if (size.width() < minimum.width() || size.height() < neededHeight) {
        problems << QStringLiteral("%1 is %2, smaller than the %3 its text needs")
                        .arg(describe(widget), sizeText(size),
                             sizeText(QSize(minimum.width(), neededHeight)));
        // A widget that is too small by itself is reported once, without a second line about its
        // container.
        return;
    }
    // The widget is large enough here, but an ancestor may still cut it.
    const QRect shown = shownRect(widget);
    if (shown.width() < minimum.width() || shown.height() < neededHeight)
        problems << QStringLiteral("%1 is cut to %2 by its container, smaller than the %3 its text needs")
                        .arg(describe(widget), sizeText(shown.size()),
                             sizeText(QSize(minimum.width(), neededHeight)));
}

// Compares the direct children of one parent, each pair once. `audit` calls it for each widget it
// visits, so deeper siblings are compared under their own parent. Child windows such as dialogs
// lie above on purpose and are left out.
void checkOverlaps(const QWidget* parent, QStringList& problems) {
    QList<const QWidget*> shown;
    for (const QObject* object : parent->children()) {
        const auto* widget = qobject_cast<const QWidget*>(object);
        if (widget != nullptr && !widget->isWindow() && widget->isVisible() && !isOverlay(widget) &&
            !widget->size().isEmpty())
            shown << widget;
    }
    for (qsizetype first = 0; first < shown.size(); ++first) {
        for (qsizetype second = first + 1; second < shown.size(); ++second) {
            // Widgets that only touch share no pixel: one at x 0 with width 50 ends at pixel 49,
            // and its neighbour may start at 50.
            const QRect overlap = shown[first]->geometry() & shown[second]->geometry();
            // Either of the two may be the note, so the question is put both ways round.
            if (!overlap.isEmpty() && !isNoteOverEmptyView(shown[first], shown[second]) &&
                !isNoteOverEmptyView(shown[second], shown[first]))
                problems << QStringLiteral("%1 at (%2,%3 %4) overlaps %5 at (%6,%7 %8) in %9")
                                .arg(describe(shown[first]))
                                .arg(shown[first]->x())
                                .arg(shown[first]->y())
                                .arg(sizeText(shown[first]->size()))
                                .arg(describe(shown[second]))
                                .arg(shown[second]->x())
                                .arg(shown[second]->y())
                                .arg(sizeText(shown[second]->size()))
                                .arg(describe(parent));
        }
    }
}

void audit(const QWidget* widget, QStringList& problems) {
    if (bearsText(widget) && !isPartOfOwner(widget))
        checkFit(widget, problems);
    if (const auto* label = qobject_cast<const QLabel*>(widget); label != nullptr && !label->text().isEmpty())
        checkNoHole(label, problems);
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget); edit != nullptr && !isPartOfOwner(edit))
        checkPromptFits(edit, problems);
    checkOverlaps(widget, problems);
    for (const QObject* object : widget->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (child != nullptr && !child->isWindow() && child->isVisible())
            audit(child, problems);
    }
}

// Counts the levels of nesting with the widget itself, so a window with one plain child has depth
// 2. Hidden children count too, which can only add turns to `settle`.
int depth(const QWidget* widget) {
    int deepest = 0;
    for (const QObject* object : widget->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (child != nullptr && !child->isWindow())
            deepest = qMax(deepest, depth(child));
    }
    return deepest + 1;
}

// The offscreen test platform's notes about what it cannot do are not the program's warnings.
bool isOffscreenNote(const QString& message) {
    return QGuiApplication::platformName() == QLatin1String("offscreen") &&
           message.startsWith(QLatin1String("This plugin does not support"));
}

} // namespace

LayoutAudit::LayoutAudit() {
    QMutexLocker lock(&auditMutex);
    m_outerAudit = innermostAudit;
    // Set under the lock together with the handler: a message from another thread that reaches
    // `record` at once waits until `m_previousHandler` is known.
    innermostAudit = this;
    m_previousHandler = qInstallMessageHandler(&LayoutAudit::record);
}

LayoutAudit::~LayoutAudit() {
    QMutexLocker lock(&auditMutex);
    innermostAudit = m_outerAudit;
    qInstallMessageHandler(m_previousHandler);
}

void LayoutAudit::record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&auditMutex);
        // A message on another thread may have entered just as the last audit was being destroyed;
        // it is printed rather than lost.
        if (innermostAudit == nullptr) {
            fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
            return;
        }
        // Debug and info messages are passed on without being recorded.
        if ((type == QtWarningMsg || type == QtCriticalMsg) && !isOffscreenNote(message))
            innermostAudit->m_warnings << QStringLiteral("Qt warning: %1").arg(message);
        previous = innermostAudit->m_previousHandler;
    }
    // The lock is released by now, so the earlier handler does not run while the mutex is held.
    if (previous != nullptr)
        previous(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void LayoutAudit::settle(QWidget* window) {
    window->ensurePolished();
    // Counts down to zero inclusive, one turn more than the depth: a depth of 2 gives three turns.
    for (int turn = depth(window); turn >= 0; --turn)
        QCoreApplication::processEvents();
}

QStringList LayoutAudit::problems(QWidget* window) {
    QStringList found;
    settle(window);
    if (window->isVisible())
        audit(window, found);
    else
        found << QStringLiteral("%1 is not shown").arg(describe(window));
    // Locked only after the audit. A warning raised while widgets are measured goes to `record`,
    // which takes the same mutex and would otherwise wait forever; this way it is also in the list
    // returned now.
    QMutexLocker lock(&auditMutex);
    found << m_warnings;
    // Emptied so that the next call reports only newer warnings.
    m_warnings.clear();
    return found;
}
