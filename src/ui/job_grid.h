// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The job grid: the window model's rows (ui_model/job_grid_rows.h), with the current job
// marked in the row indicator column. The window hands it new rows whenever the table or the
// outcomes changed.

#include "jobstore/job_table.h"
#include "ui_model/job_grid_rows.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <vector>

namespace varnholt::ui {

class JobGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit JobGridModel(QObject* parent = nullptr);

    // A failed job's row is marked in the row indicator column and says when and why in its
    // tooltip.
    void Show(std::vector<ui_model::GridRow> rows, int currentRow);
    void SetCurrentRow(int row);
    const ui_model::GridRow& Row(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<ui_model::GridRow> Rows;
    int CurrentRow = -1;
};

// The grid control: whole rows, no editing; a double-click anywhere on it (the title row
// included) or Ctrl+F asks to force the current job, Ctrl+Delete to delete it.
class JobGridView : public QTableView {
    Q_OBJECT
public:
    explicit JobGridView(QWidget* parent = nullptr);

    // Sets each column's width in characters of the grid's font; a date column at least as
    // wide as a date written in those formats, whatever the font's digits.
    void SetCharacterWidths(const platform::DateTimeFormats& formats);
    // The widths of the columns now, and widths kept from before (ignored unless there is
    // one for each column).
    QList<int> ColumnWidths() const;
    void SetColumnWidths(const QList<int>& widths);
    // The model was shown anew.
    void reset() override;

signals:
    void ForceRequested();
    // The job menu is asked for at a job's row: by the right mouse button on the row (which
    // becomes the current one), or by the menu key or Shift+F10 for the current row.
    void JobMenuRequested(const QPoint& globalPos);
    void DeleteRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A cell whose text does not fit shows it whole as its tooltip, above the failure of its
    // job where it has one.
    bool viewportEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The row indicator column holds the pointer at the current job and, while a job's last
    // run failed, that job's mark.
    void FitRowIndicator();
    // The job menu for the current row, below its cell; nothing without a current row.
    void RequestMenuAtCurrent();
};

} // namespace varnholt::ui
