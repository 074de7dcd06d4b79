// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/job_grid.h"

#include "ui/images.h"
#include "ui/qt_text.h"
#include "ui_model/window_texts.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace varnholt::ui {
namespace {

// at() throws for a column outside GridColumns().
const ui_model::GridColumn& ColumnOf(int column) {
    return ui_model::GridColumns().at(static_cast<std::size_t>(column));
}

QVariant ToolTipOf(const ui_model::GridRow& row) {
    const std::string tip = ui_model::RowToolTip(row);
    // A null QVariant, not an empty string, lets Qt show no tooltip at all.
    return tip.empty() ? QVariant() : QVariant(ToQString(tip));
}

QVariant MarkOf(const ui_model::GridRow& row) {
    switch (ui_model::RowMarkOf(row)) {
    case ui_model::RowMark::Held:
        return QIcon(HeldMark());
    case ui_model::RowMark::Failed:
        return QIcon(FailureMark());
    case ui_model::RowMark::None:
        break;
    }
    return {};
}

} // namespace

JobGridModel::JobGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void JobGridModel::Show(std::vector<ui_model::GridRow> rows, int currentRow) {
    // A reset makes the views rebuild everything; JobGridView::reset then refits the row
    // indicator.
    beginResetModel();
    Rows = std::move(rows);
    CurrentRow = currentRow;
    endResetModel();
}

// Only the two header sections involved are redrawn: moving from row 2 to row 5 signals row 2 and
// row 5; -1 (no current row) is skipped.
void JobGridModel::SetCurrentRow(int row) {
    if (row == CurrentRow)
        return;
    int previous = CurrentRow;
    CurrentRow = row;
    for (int changed : {previous, row})
        if (changed >= 0)
            emit headerDataChanged(Qt::Vertical, changed, changed);
}

const ui_model::GridRow& JobGridModel::Row(int row) const {
    return Rows.at(static_cast<std::size_t>(row));
}

int JobGridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: an index with a parent never has rows.
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

int JobGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ui_model::GridColumns().size());
}

QVariant JobGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // at() throws for a row outside Rows.
    const ui_model::GridRow& row = Rows.at(static_cast<std::size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(row.Cells.at(static_cast<std::size_t>(index.column())));
    case Qt::ToolTipRole:
        return ToolTipOf(row);
    default:
        return {};
    }
}

QVariant JobGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Column titles have only a display text.
    if (orientation == Qt::Horizontal)
        return role == Qt::DisplayRole ? ToQString(ColumnOf(section).Title) : QVariant();
    // The vertical header may ask for a section with no row behind it.
    if (section < 0 || section >= rowCount())
        return {};
    const ui_model::GridRow& row = Rows[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        // The row indicator: a pointer at the current job.
        return section == CurrentRow ? ToQString(ui_model::CurrentRowMark) : QString();
    case Qt::DecorationRole:
        // A held or failed job's mark, beside the pointer, where it hides none of the job's
        // values.
        return MarkOf(row);
    case Qt::ToolTipRole:
        return ToolTipOf(row);
    default:
        return {};
    }
}

JobGridView::JobGridView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    // Tab leaves the grid for the next control; the arrows move between its cells.
    setTabKeyNavigation(false);
    // Paths keep both their ends: where they begin and the folder they name.
    setTextElideMode(Qt::ElideMiddle);
    horizontalHeader()->setHighlightSections(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows one font height plus 6 pixels tall.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    FitRowIndicator();
    // The selection stays visible while the grid has no focus.
    QPalette palette = this->palette();
    // Copies the active highlight colours onto the inactive group.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    setPalette(palette);
    // A double-click on either header asks for a forced run too.
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &JobGridView::ForceRequested);
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &JobGridView::ForceRequested);
}

// Needs a model set. Example: a date column of 10 characters with an average width of 7 gives 70
// pixels; a widest date of 84 pixels raises it to 84; the section then gets 92, with 8 pixels of
// padding.
void JobGridView::SetCharacterWidths(const platform::DateTimeFormats& formats) {
    int character = fontMetrics().averageCharWidth();
    const int dateWidth =
        fontMetrics().horizontalAdvance(ToQString(ui_model::WidestDateText(formats)));
    for (int column = 0; column < model()->columnCount(); ++column) {
        const ui_model::GridColumn& field = ColumnOf(column);
        int width = field.WidthCharacters * character;
        if (field.IsDate)
            width = std::max(width, dateWidth);
        horizontalHeader()->resizeSection(column, width + 8);
    }
}

QList<int> JobGridView::ColumnWidths() const {
    QList<int> widths;
    for (int column = 0; column < horizontalHeader()->count(); ++column)
        widths << horizontalHeader()->sectionSize(column);
    return widths;
}

void JobGridView::SetColumnWidths(const QList<int>& widths) {
    // A list of another length, say from a different column set, is ignored.
    if (widths.size() != horizontalHeader()->count())
        return;
    for (int column = 0; column < widths.size(); ++column)
        horizontalHeader()->resizeSection(column, widths[column]);
}

// Tooltips over cells are built here rather than from data()'s ToolTipRole; returning true keeps
// the base class from showing its own.
bool JobGridView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    QModelIndex index = indexAt(help->pos());
    // The room a cell gives its text: its width less the margins the style draws.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int room = visualRect(index).width() - 2 * margin;
    QString tip;
    if (index.isValid()) {
        // The text counts as cut when it is wider than the room, and CellToolTip is told so.
        const bool cut = fontMetrics().horizontalAdvance(index.data().toString()) > room;
        tip = ToQString(
            ui_model::CellToolTip(static_cast<const JobGridModel*>(model())->Row(index.row()),
                                  static_cast<std::size_t>(index.column()), cut));
    }
    // Hiding the tip when there is none keeps an earlier tooltip from staying over another cell.
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    return true;
}

void JobGridView::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 and the menu key open the job menu as they do in every desktop program; not
    // every platform turns them into a context-menu event by itself.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (menuKey || shiftF10) {
        event->accept();
        RequestMenuAtCurrent();
        return;
    }
    // testFlag lets Ctrl with other modifiers, such as Ctrl+Shift+Delete, count as well.
    bool control = event->modifiers().testFlag(Qt::ControlModifier);
    if (control && event->key() == Qt::Key_Delete) {
        event->accept();
        emit DeleteRequested();
        return;
    }
    if (control && event->key() == Qt::Key_F)
        emit ForceRequested();
    // Passed on like every other key; the grid itself does nothing with Ctrl+F.
    QTableView::keyPressEvent(event);
}

// New rows can bring marks or take them away, so the indicator width is fitted again.
void JobGridView::reset() {
    QTableView::reset();
    FitRowIndicator();
}

void JobGridView::FitRowIndicator() {
    // The base width is the font height + 4; one mark in any row adds the small-icon size + 4. A
    // height of 16 and an icon of 16 give 20, or 40 with a mark.
    int width = fontMetrics().height() + 4;
    for (int row = 0; model() != nullptr && row < model()->rowCount(); ++row)
        if (!model()->headerData(row, Qt::Vertical, Qt::DecorationRole).isNull()) {
            width += style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + 4;
            break;
        }
    // Leaves the layout alone when the width is already right.
    if (verticalHeader()->width() == width)
        return;
    verticalHeader()->setFixedWidth(width);
    // Lays out the viewport again beside the header's new width.
    updateGeometries();
}

void JobGridView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // A keyboard request opens the menu for the current row, since there is no mouse position.
    if (event->reason() != QContextMenuEvent::Mouse) {
        RequestMenuAtCurrent();
        return;
    }
    // From the viewport, in its coordinates.
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    // A right-click makes its row current before the menu is asked for, so the menu acts on that
    // row.
    setCurrentIndex(index);
    emit JobMenuRequested(event->globalPos());
}

void JobGridView::RequestMenuAtCurrent() {
    const QModelIndex index = currentIndex();
    // The menu opens at the current cell's bottom-left, mapped from viewport to screen
    // coordinates.
    if (index.isValid())
        emit JobMenuRequested(viewport()->mapToGlobal(visualRect(index).bottomLeft()));
}

void JobGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler is skipped, so a double-click does nothing but ask for a forced run.
    event->accept();
    emit ForceRequested();
}

} // namespace varnholt::ui
