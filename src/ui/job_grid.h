#pragma once

// The job grid: every shown field of the job table in field order, one row a job, with the
// current job marked in the row indicator column. The model holds a copy of the table taken
// on the user interface thread; the window hands it a new one whenever the table changed.

#include "jobstore/job_table.h"
#include "ui_model/job_outcomes.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <vector>

namespace varnholt::ui {

class JobGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit JobGridModel(QObject* parent = nullptr);

    void Show(std::vector<JobRecord> jobs, int currentRow, platform::DateTimeFormats formats);
    void SetCurrentRow(int row);
    // The outcomes of this program's runs: a failed job's row is marked in the row indicator
    // column and says when and why in its tooltip. The window owns them and shows the grid anew
    // when they change.
    void SetOutcomes(const ui_model::JobOutcomes* outcomes) { Outcomes = outcomes; }
    const std::vector<JobRecord>& Jobs() const { return Rows; }
    // The field shown in a column.
    static const JobFieldDef& ColumnField(int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<JobRecord> Rows;
    int CurrentRow = -1;
    platform::DateTimeFormats Formats;
    const ui_model::JobOutcomes* Outcomes = nullptr;

    const ui_model::JobOutcome* FailureOf(const JobRecord& job) const;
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
};

} // namespace varnholt::ui
