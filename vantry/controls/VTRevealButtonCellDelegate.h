#pragma once

#include "VTRevealButtonCell.h"
#include "utils/VTWatchedObject.h"

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Hosts a VTRevealButtonCell in a view's column: draws each row's text (its display data)
// with the info button, lights the button only in the row under the pointer and tracks a
// press on it until the release, which sends the cell's action when it ends over the same
// button. One cell serves every row; pointer state is kept here, per index.
//
// Presses and moves come through editorEvent, which the view sends while it handles them,
// with the row and its place: the delegate keeps no view to ask, so whatever the view does
// not hand over (a view that takes no clicks, a view being destroyed) never reaches it. The
// release and the pointer leaving, which the view does not always hand over, are watched on
// the viewport and need no row's place.
class VTRevealButtonCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Watches view's viewport for the pointer; the delegate is a child of view.
    explicit VTRevealButtonCellDelegate(QAbstractItemView* view);

    VTRevealButtonCell& cell() { return _cell; }

    QModelIndex hoveredIndex() const { return _hoveredIndex; }
    QModelIndex pressedIndex() const { return _pressedIndex; }
    bool isPressedInside() const { return _pressedInside; }
    // The row whose info button was clicked last, for the action to read.
    QModelIndex clickedIndex() const { return _clickedIndex; }
    // The state a row is drawn in.
    VTCellState stateForIndex(const QModelIndex& index, const QStyleOptionViewItem& option) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mousePressed(QAbstractItemView& view, const QPointF& point, const QRectF& cellRect,
                      const QModelIndex& index);
    void mouseMoved(QAbstractItemView& view, const QPointF& point, const QRectF& cellRect,
                    const QModelIndex& index);
    bool mouseReleased();
    bool isOverInfoButton(const QModelIndex& index, const QRectF& cellRect, const QWidget* view,
                          const QPointF& point) const;
    void setHoveredIndex(QAbstractItemView& view, const QModelIndex& index);
    void takeRowValue(const QModelIndex& index) const;

    // Drawn afresh where the pointer state changed: the pressed or lit row's place, taken
    // from the view's last report.
    void redraw(const QRect& area);

    VTWatchedObject<QWidget> _viewport;
    mutable VTRevealButtonCell _cell;
    QRect _hoveredRect;
    QRect _pressedRect;
    QPersistentModelIndex _hoveredIndex;
    QPersistentModelIndex _pressedIndex;
    QPersistentModelIndex _clickedIndex;
    bool _pressedInside = false;
};
