/*
 * Shows whole rows that can be switched off, and drags its own rows out of the table to remove
 * them, leaving the data source to decide what a drag carries and what a drop does.
 * setRowsEnabled(false) stashes the selection and swallows the mouse, key and focus handling that
 * would change it; enabling restores it. startDrag fills the pasteboard through prepareRowDrag,
 * runs the drag, then calls draggingEnded, which uses what the enter and leave events recorded in
 * _dragDirction to tell whether the rows were released outside the table.
 */
#include "views/RMTableView.h"

#include "views/QVPoofEffect.h"
#include "views/RMTableViewDataSource.h"

#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>

#include <algorithm>
#include <memory>
#include <utility>

RMTableView::RMTableView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
}

void RMTableView::setRowsEnabled(bool enabled) {
    if (enabled == _bRowsEnabled)
        return;
    _bRowsEnabled = enabled;
    setDragEnabled(enabled);
    QItemSelectionModel* selection = selectionModel();
    // With no selection model nothing is held, yet the flag and dragging still change.
    if (!selection)
        return;
    if (!enabled) {
        // The selection and current row are kept aside and cleared, so nothing shows as selected
        // while rows are off.
        _heldSelection = selection->selection();
        _heldCurrent = selection->currentIndex();
        selection->clear();
        return;
    }
    // Where the user scrolled to stays in view.
    const bool autoScroll = hasAutoScroll();
    // Auto-scroll is off during the restore so that setting the current index does not scroll to
    // it.
    setAutoScroll(false);
    // std::exchange hands the held values over and empties them, so nothing stays held once
    // restored.
    selection->select(std::exchange(_heldSelection, {}), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(std::exchange(_heldCurrent, {}), QItemSelectionModel::NoUpdate);
    setAutoScroll(autoScroll);
}

// With the rows off, presses, moves and releases on them end here, taken and unanswered.
bool RMTableView::viewportEvent(QEvent* event) {
    // When enabled the switch sees QEvent::None, so every event goes to the base view.
    switch (_bRowsEnabled ? QEvent::None : event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return QTableView::viewportEvent(event);
    }
}

// The scroll area's own keys move the scroll bars, never the current row.
void RMTableView::keyPressEvent(QKeyEvent* event) {
    if (_bRowsEnabled)
        QTableView::keyPressEvent(event);
    else
        QAbstractScrollArea::keyPressEvent(event);
}

// The item view makes the first row current when it gets the focus; off, no row is.
void RMTableView::focusInEvent(QFocusEvent* event) {
    if (_bRowsEnabled)
        QTableView::focusInEvent(event);
    else
        QAbstractScrollArea::focusInEvent(event);
}

void RMTableView::draggingEntered() {
    if (_dataSource)
        _dataSource->didDragEntered();
    // Any drag entering, of own rows or from elsewhere, marks itself as over the table.
    _dragDirction = DragOverTable;
}

void RMTableView::draggingExited() {
    if (_dataSource)
        _dataSource->didDragExited();
    // Only a drag of the table's own rows records leaving, so only it can end in removal.
    if (_bDraggingOwnRows)
        _dragDirction = DragLeftTable;
}

void RMTableView::draggingEnded() {
    // A drag that left and came back is over the table again and removes nothing; the state is
    // reset before the data source and the signal run.
    const bool releasedOutside = _bDraggingOwnRows && _dragDirction == DragLeftTable;
    _bDraggingOwnRows = false;
    _dragDirction = DragNone;
    if (!releasedOutside)
        return;
    if (_dataSource)
        _dataSource->dragRowsToDelete();
    // The global cursor position at release places the poof and goes out with the signal.
    const QPoint releasedAt = QCursor::pos();
    if (_bShowsPoof)
        QVPoofEffect::showAt(releasedAt);
    Q_EMIT rowsDraggedOut(releasedAt);
}

bool RMTableView::prepareRowDrag(QMimeData* pasteboard) {
    const QList<int> rows = selectedRowIndexes();
    // No selection, no data source or a refused pasteboard write starts no drag.
    if (rows.isEmpty() || !_dataSource ||
        !_dataSource->tableViewWriteRowsWithIndexesToPasteboard(this, rows, pasteboard))
        return false;
    _bDraggingOwnRows = true;
    _dragDirction = DragNone;
    return true;
}

Qt::DropActions RMTableView::draggingSourceOperationMaskForLocal(bool isLocal) {
    // Within the application rows may be copied, moved or linked; elsewhere only copied.
    return isLocal ? Qt::DropActions(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
                   : Qt::DropActions(Qt::CopyAction);
}

QList<int> RMTableView::selectedRowIndexes() const {
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // Rows come sorted ascending, each once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

RMTableViewDropOperation RMTableView::dropOperation() const {
    // Anything but a drop on an item, between rows or on empty space, counts as a drop above.
    return dropIndicatorPosition() == QAbstractItemView::OnItem ? RMTableViewDropOn
                                                                : RMTableViewDropAbove;
}

int RMTableView::dropRowAt(const QPoint& position) const {
    const int row = rowAt(position.y());
    if (row >= 0)
        return row;
    // Below the last row the drop row is the row count, one past the end; with no model it is 0.
    return model() ? model()->rowCount() : 0;
}

void RMTableView::startDrag(Qt::DropActions) {
    // The pasteboard stays owned here until the drag takes it, so a refused drag frees it.
    auto pasteboard = std::make_unique<QMimeData>();
    if (!prepareRowDrag(pasteboard.get()))
        return;

    QRect rowsArea;
    // The picture is the union of the selected cells clipped to the viewport; with all of them
    // scrolled out it is empty and the drag shows no picture.
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rowsArea |= visualRect(index);
    rowsArea &= viewport()->rect();

    auto* drag = new QDrag(this); // owned by the table, as Qt's own views do
    drag->setMimeData(pasteboard.release());
    // Outside the table nothing takes the rows: say that releasing them removes them.
    drag->setDragCursor(QVPoofEffect::disappearingItemCursor(), Qt::IgnoreAction);
    if (!rowsArea.isEmpty()) {
        drag->setPixmap(viewport()->grab(rowsArea));
        // The hot spot keeps the grabbed rows under the cursor where they were picked up.
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rowsArea.topLeft());
    }
    // Rows dropped elsewhere never slide back: the release place decides alone.
    drag->exec(draggingSourceOperationMaskForLocal(true), Qt::MoveAction);
    draggingEnded();
}

void RMTableView::dragEnterEvent(QDragEnterEvent* event) {
    QTableView::dragEnterEvent(event);
    draggingEntered();
    // Always taken, so that moves, the leave and the release all reach the table.
    event->accept();
}

void RMTableView::dragMoveEvent(QDragMoveEvent* event) {
    QTableView::dragMoveEvent(event); // scrolls near the edges
    // The data source judges the drop at the row under the cursor; with none, every drop is
    // refused.
    const Qt::DropAction action =
        _dataSource
            ? _dataSource->tableViewValidateDropProposedRowProposedDropOperation(
                  this, event->mimeData(), dropRowAt(event->position().toPoint()), dropOperation())
            : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void RMTableView::dragLeaveEvent(QDragLeaveEvent* event) {
    QTableView::dragLeaveEvent(event);
    draggingExited();
}

void RMTableView::dropEvent(QDropEvent* event) {
    stopAutoScroll();
    // The base dropEvent is not called, so auto-scroll, the drag state and the painted drag
    // feedback are ended here.
    setState(QAbstractItemView::NoState);
    viewport()->update();
    // Without a data source nothing is taken.
    const bool taken = _dataSource && _dataSource->tableViewAcceptDropRowDropOperation(
                                          this, event->mimeData(),
                                          dropRowAt(event->position().toPoint()), dropOperation());
    if (taken)
        event->acceptProposedAction();
    else
        event->ignore();
}
