#include "ui/job_grid.h"

#include "ui/images.h"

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

// The fields the grid shows, in field order.
std::vector<const JobFieldDef*> ShownFields() {
    std::vector<const JobFieldDef*> fields;
    for (const JobFieldDef& def : JobFields)
        if (def.Shown)
            fields.push_back(&def);
    return fields;
}

const std::vector<const JobFieldDef*>& Columns() {
    static const std::vector<const JobFieldDef*> columns = ShownFields();
    return columns;
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

JobGridModel::JobGridModel(QObject* parent) : QAbstractTableModel(parent) {}

const JobFieldDef& JobGridModel::ColumnField(int column) {
    return *Columns().at(static_cast<std::size_t>(column));
}

void JobGridModel::Show(std::vector<JobRecord> jobs, int currentRow,
                        platform::DateTimeFormats formats) {
    beginResetModel();
    Rows = std::move(jobs);
    CurrentRow = currentRow;
    Formats = std::move(formats);
    endResetModel();
}

void JobGridModel::SetCurrentRow(int row) {
    if (row == CurrentRow)
        return;
    int previous = CurrentRow;
    CurrentRow = row;
    for (int changed : {previous, row})
        if (changed >= 0)
            emit headerDataChanged(Qt::Vertical, changed, changed);
}

int JobGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

int JobGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Columns().size());
}

const ui_model::JobOutcome* JobGridModel::FailureOf(const JobRecord& job) const {
    const auto* id = std::get_if<std::int32_t>(&job[JobField::ID]);
    if (Outcomes == nullptr || id == nullptr)
        return nullptr;
    const ui_model::JobOutcome* outcome = Outcomes->Of(*id);
    return outcome != nullptr && outcome->Failed ? outcome : nullptr;
}

QVariant JobGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const JobRecord& job = Rows.at(static_cast<std::size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(FieldValueText(job[ColumnField(index.column()).Field], Formats));
    case Qt::ToolTipRole:
        if (const ui_model::JobOutcome* failure = FailureOf(job))
            return ToQString(ui_model::FailureToolTip(*failure, Formats));
        return {};
    default:
        return {};
    }
}

QVariant JobGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal)
        return role == Qt::DisplayRole ? ToQString(ColumnField(section).DisplayTitle) : QVariant();
    if (section < 0 || section >= rowCount())
        return {};
    const ui_model::JobOutcome* failure = FailureOf(Rows[static_cast<std::size_t>(section)]);
    switch (role) {
    case Qt::DisplayRole:
        // The row indicator: a pointer at the current job.
        return section == CurrentRow ? QStringLiteral("\u25B6") : QString();
    case Qt::DecorationRole:
        // A failed job's mark, beside the pointer, where it hides none of the job's values.
        return failure != nullptr ? QVariant(QIcon(FailureMark())) : QVariant();
    case Qt::ToolTipRole:
        return failure != nullptr ? ToQString(ui_model::FailureToolTip(*failure, Formats))
                                  : QVariant();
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
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    FitRowIndicator();
    // The selection stays visible while the grid has no focus.
    QPalette palette = this->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    setPalette(palette);
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &JobGridView::ForceRequested);
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &JobGridView::ForceRequested);
}

void JobGridView::SetCharacterWidths(const platform::DateTimeFormats& formats) {
    int character = fontMetrics().averageCharWidth();
    // The widest day, month and hour a date can have.
    platform::CalendarTime widest{2088, 12, 28, 23, 58, 58, 0};
    double date = 0;
    platform::EncodeDateTime(widest, date);
    const int dateWidth =
        fontMetrics().horizontalAdvance(ToQString(FieldValueText(FieldValue(date), formats)));
    for (int column = 0; column < model()->columnCount(); ++column) {
        const JobFieldDef& field = JobGridModel::ColumnField(column);
        int width = field.DisplayWidth * character;
        if (field.Kind == FieldKind::DateTime)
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
    if (widths.size() != horizontalHeader()->count())
        return;
    for (int column = 0; column < widths.size(); ++column)
        horizontalHeader()->resizeSection(column, widths[column]);
}

bool JobGridView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    QModelIndex index = indexAt(help->pos());
    QStringList tip;
    QString text = index.data().toString();
    // The room a cell gives its text: its width less the margins the style draws.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int room = visualRect(index).width() - 2 * margin;
    if (index.isValid() && fontMetrics().horizontalAdvance(text) > room)
        tip << text;
    if (QString failure = index.data(Qt::ToolTipRole).toString(); !failure.isEmpty())
        tip << failure;
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip.join(QLatin1Char('\n')), viewport(),
                           visualRect(index));
    return true;
}

void JobGridView::keyPressEvent(QKeyEvent* event) {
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

void JobGridView::reset() {
    QTableView::reset();
    FitRowIndicator();
}

void JobGridView::FitRowIndicator() {
    int width = fontMetrics().height() + 4;
    for (int row = 0; model() != nullptr && row < model()->rowCount(); ++row)
        if (!model()->headerData(row, Qt::Vertical, Qt::DecorationRole).isNull()) {
            width += style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + 4;
            break;
        }
    if (verticalHeader()->width() == width)
        return;
    verticalHeader()->setFixedWidth(width);
    updateGeometries();
}

void JobGridView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    QModelIndex index = currentIndex();
    QPoint at = viewport()->mapToGlobal(visualRect(index).bottomLeft());
    if (event->reason() == QContextMenuEvent::Mouse) {
        // From the viewport, in its coordinates.
        index = indexAt(event->pos());
        at = event->globalPos();
        if (index.isValid())
            setCurrentIndex(index);
    }
    if (index.isValid())
        emit JobMenuRequested(at);
}

void JobGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    emit ForceRequested();
}

} // namespace varnholt::ui
