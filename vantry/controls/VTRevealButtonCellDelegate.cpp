/*
 * Draws each row of a view column with one shared reveal-button cell and tracks the pointer over
 * its info button. Before every draw, size or hit test, takeRowValue loads that row's display text
 * into the cell, because the cell holds one value at a time. Presses and moves arrive through
 * editorEvent, which supplies the row and its rectangle. Releases and the pointer leaving arrive
 * through eventFilter on the viewport, which needs no row. Between events the delegate keeps the
 * hovered and pressed indexes with their last rectangles, whether the pointer is still over the
 * pressed button, and the clicked index for the action to read.
 */
#include "VTRevealButtonCellDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

VTRevealButtonCellDelegate::VTRevealButtonCellDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), _viewport(view->viewport(), this) {
    _viewport->setMouseTracking(true); // moves without a button reach editorEvent
}

VTCellState VTRevealButtonCellDelegate::stateForIndex(const QModelIndex& index,
                                                      const QStyleOptionViewItem& option) const {
    VTCellState state;
    state.enabled = option.state.testFlag(QStyle::State_Enabled);
    state.selected = option.state.testFlag(QStyle::State_Selected);
    state.hovered = index.isValid() && index == _hoveredIndex;
    // A pressed row is lit only while the pointer stays over its button; dragging off unlights it
    // without ending the press.
    state.highlighted = index.isValid() && index == _pressedIndex && _pressedInside;
    return state;
}

void VTRevealButtonCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    // Text and icon are dropped so the style paints only the background and selection, and the
    // cell draws the row's content over it.
    panel.text.clear();
    panel.icon = QIcon();
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

    // The cell still holds whichever row was used last, so this row's text is loaded before
    // drawing.
    takeRowValue(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    _cell.drawInteriorWithFrameInView(*painter, QRectF(option.rect), widget,
                                      stateForIndex(index, option));
    painter->restore();
}

QSize VTRevealButtonCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    takeRowValue(index);
    // Bounds far larger than any row let the cell report its natural size rather than a clipped
    // one.
    const QRectF unbounded(0, 0, 1e6, 1e6);
    return _cell.cellSizeForBounds(unbounded, option.widget).toSize();
}

bool VTRevealButtonCellDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                             const QStyleOptionViewItem& option,
                                             const QModelIndex& index) {
    // The view handing the event over is alive and running its own handler.
    auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
    if (!view)
        return false;
    const QRectF cellRect(option.rect);
    switch (event->type()) {
    // The second press of a double click comes as a double click: it presses the button too.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press outside the button, or with another button, returns false so the view handles it
        // as usual, for example by selecting the row.
        return mouse->button() == Qt::LeftButton &&
               mousePressed(*view, mouse->position(), cellRect, index);
    }
    case QEvent::MouseMove:
        mouseMoved(*view, static_cast<QMouseEvent*>(event)->position(), cellRect, index);
        // While a press is tracked, moves are consumed so the view does not act on them as a drag.
        return _pressedIndex.isValid();
    default:
        return false;
    }
}

// Only the viewport's own events, and nothing asked of the view: a release ends a press
// wherever it happens, and a pointer that left lights no button.
bool VTRevealButtonCellDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (!_viewport.is(watched))
        return QStyledItemDelegate::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // A release counts as handled only when it ends a tracked press; other releases pass on to
        // the view.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && mouseReleased();
    case QEvent::Leave:
        _hoveredIndex = QModelIndex();
        // The lit row is repainted at its last known place, and that place is cleared.
        redraw(std::exchange(_hoveredRect, {}));
        return false;
    default:
        return false;
    }
}

bool VTRevealButtonCellDelegate::mousePressed(QAbstractItemView& view, const QPointF& point,
                                              const QRectF& cellRect, const QModelIndex& index) {
    takeRowValue(index);
    const int hit = _cell.hitTestForPointInRectOfView(point, cellRect, &view);
    if (!(hit & VTRevealButtonCell::HitTrackableArea))
        return false;
    _pressedIndex = index;
    _pressedInside = true;
    // The rectangle is kept so that the release, which brings no row, can repaint this row.
    _pressedRect = cellRect.toAlignedRect();
    view.update(index);
    return true;
}

void VTRevealButtonCellDelegate::mouseMoved(QAbstractItemView& view, const QPointF& point,
                                            const QRectF& cellRect, const QModelIndex& index) {
    if (_pressedIndex.isValid()) {
        // The option rectangle belongs to the row under the pointer, so it replaces the stored one
        // only inside the pressed row; after a drag from row 3 onto row 4, row 3's stored place is
        // still used.
        if (_pressedIndex == index)
            _pressedRect = cellRect.toAlignedRect();
        const bool inside = isOverInfoButton(_pressedIndex, QRectF(_pressedRect), &view, point);
        if (inside != _pressedInside) {
            _pressedInside = inside;
            view.update(_pressedIndex);
        }
    }
    // Hover follows the pointer whether or not a press is under way.
    const bool over = isOverInfoButton(index, cellRect, &view, point);
    setHoveredIndex(view, over ? index : QModelIndex());
    if (over)
        _hoveredRect = cellRect.toAlignedRect();
}

bool VTRevealButtonCellDelegate::mouseReleased() {
    if (!_pressedIndex.isValid())
        return false;
    // Press state is cleared and the row repainted before the action runs, so the action finds no
    // press in progress.
    const QModelIndex pressed = std::exchange(_pressedIndex, {});
    const bool clicked = std::exchange(_pressedInside, false);
    redraw(std::exchange(_pressedRect, {}));
    // The action is sent only when the release ends over the pressed button and the cell has an
    // action set.
    if (clicked && _cell.infoButtonAction()) {
        _clickedIndex = pressed;
        // The viewport's view: the one whose row was pressed.
        _cell.sendInfoButtonAction(_viewport->parentWidget());
    }
    return true;
}

bool VTRevealButtonCellDelegate::isOverInfoButton(const QModelIndex& index, const QRectF& cellRect,
                                                  const QWidget* view, const QPointF& point) const {
    takeRowValue(index);
    return _cell.infoButtonRectForBounds(cellRect, view).contains(point);
}

void VTRevealButtonCellDelegate::setHoveredIndex(QAbstractItemView& view,
                                                 const QModelIndex& index) {
    // Both the old and the new row are repainted, so one unlights and the other lights.
    if (index == _hoveredIndex)
        return;
    const QModelIndex previous = std::exchange(_hoveredIndex, index);
    view.update(previous);
    view.update(index);
}

void VTRevealButtonCellDelegate::redraw(const QRect& area) {
    // A hidden viewport is drawn afresh when shown.
    if (!area.isEmpty() && _viewport.get() && _viewport->isVisible())
        _viewport->update(area);
}

void VTRevealButtonCellDelegate::takeRowValue(const QModelIndex& index) const {
    _cell.setStringValue(index.data(Qt::DisplayRole).toString());
}
