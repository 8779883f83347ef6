/*
 * Adapts a Dataset to Qt's table model interface. m_columns maps each model column to a dataset
 * field index, or -1 for a name the dataset lacks, and is rebuilt when the columns are chosen and
 * on a dataset reset. Reads go straight to the dataset through that map, so no cell values are
 * kept here. The dataset's paired row signals drive the matching begin and end calls. An edit
 * first makes its row current, then writes the field by name.
 */
#include "platform/dataset/DatasetModel.h"

#include "platform/dataset/Dataset.h"

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
    // The dataset may already be open, in which case no reset signal would come to fill the
    // columns.
    resolveColumns();
    connect(dataset, &Dataset::rowsAboutToBeReset, this, &DatasetModel::beginResetModel);
    connect(dataset, &Dataset::rowsReset, this, [this] {
        // Resolved between the begin and end of the reset, so views never see the new rows with
        // the old column map.
        resolveColumns();
        endResetModel();
    });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        // Without columns the last index would be column -1, which is no valid cell.
        if (!m_columns.empty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    connect(dataset, &Dataset::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(dataset, &Dataset::rowInserted, this, &DatasetModel::endInsertRows);
    connect(dataset, &Dataset::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataset, &Dataset::rowRemoved, this, &DatasetModel::endRemoveRows);
    connect(dataset, &Dataset::afterScroll, this, [this] { emit currentRowChanged(currentRow()); });
    // A window's grid may outlive the rows it shows (a dataset member goes before the window's
    // base hides the grid): the model is empty from then on and reads nothing freed.
    connect(dataset, &QObject::destroyed, this, [this] {
        // Cleared before the reset starts, because views may call back into rowCount() during it
        // and the dataset is already being destroyed.
        m_dataset = nullptr;
        beginResetModel();
        m_columns.clear();
        endResetModel();
    });
}

void DatasetModel::setColumns(const QStringList &fields, const QStringList &titles)
{
    beginResetModel();
    m_fields = fields;
    m_titles = titles;
    resolveColumns();
    endResetModel();
}

void DatasetModel::resolveColumns()
{
    m_columns.clear();
    if (!m_dataset)
        return;
    if (m_fields.isEmpty()) {
        for (int i = 0; i < m_dataset->fieldCount(); ++i)
            m_columns.push_back(i);
        return;
    }
    // A missing name keeps its place as -1 so that later columns still line up with m_titles:
    // fields A, X, B without an X give 0, -1, 1.
    for (const QString &name : m_fields)
        m_columns.push_back(m_dataset->fieldIndex(name));
}

int DatasetModel::currentRow() const
{
    // recNo() is 1-based and 0 without a current row, so this yields -1 in that case.
    return m_dataset ? m_dataset->recNo() - 1 : -1;
}

void DatasetModel::setCurrentRow(int row)
{
    // Skipping the row that is already current ends the loop when a view answers currentRowChanged
    // by selecting that same row. A real move posts a pending edit and can therefore throw.
    if (m_dataset && row >= 0 && row != currentRow() && row < m_dataset->recordCount())
        m_dataset->setRecNo(row + 1);
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() || !m_dataset || !m_dataset->isActive() ? 0 : m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    // Checks against rowCount(), which is 0 once the dataset is gone, so m_dataset is not null
    // past this point.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int field = m_columns[size_t(index.column())];
    if (field < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value = m_dataset->valueAt(index.row(), field);
        return Field(QString(), value).asString();
    }
    case Qt::EditRole:
        return m_dataset->valueAt(index.row(), field);
    case Qt::TextAlignmentRole: {
        // Alignment follows the value's own type: a number stored as text goes left, a typed
        // numeric NULL goes right.
        const int type = m_dataset->valueAt(index.row(), field).typeId();
        const bool number = type == QMetaType::Double || type == QMetaType::Int ||
                            type == QMetaType::LongLong || type == QMetaType::UInt ||
                            type == QMetaType::ULongLong;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    // Titles may be fewer than columns; with three fields and one title, the second and third
    // columns show field names.
    if (section < m_titles.size())
        return m_titles[section];
    const int field = m_columns[size_t(section)];
    // -1 arises only from names in m_fields, so the missing column can still show the name that
    // was asked for.
    return field < 0 ? m_fields.value(section) : m_dataset->fieldNames()[field];
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Bounds are tested here because an index from before a column change can lie past the end of
    // m_columns.
    const bool shown = index.isValid() && m_dataset && size_t(index.column()) < m_columns.size();
    const int field = shown ? m_columns[size_t(index.column())] : -1;
    if (field >= 0 && !m_dataset->isCalculated(field))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const int field = m_columns[size_t(index.column())];
    if (field < 0 || m_dataset->isCalculated(field))
        return false;
    // setValue() writes the current row, so the move must come first. It posts an edit pending on
    // another row; if that post is refused, the exception leaves before this value is written.
    setCurrentRow(index.row());
    m_dataset->setValue(m_dataset->fieldNames()[field], value);
    return true;
}
