#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class Dataset;

// A grid's view of a dataset. It reads the dataset's rows in place (nothing is copied), passes
// row changes on as fine-grained model signals, and follows the current row both ways:
// currentRowChanged when the dataset scrolls, setCurrentRow when the user picks a row.
// Edits through setData write the current row's field as a data-aware grid did (posted when
// the grid moves to another row). A model whose dataset is destroyed turns empty and its
// dataset() null.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    // The fields shown, in order, with their titles (the field names when none are given).
    // By default every field is shown under its own name.
    void setColumns(const QStringList &fields, const QStringList &titles = {});

    Dataset *dataset() const { return m_dataset; }
    int currentRow() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

public slots:
    void setCurrentRow(int row);

signals:
    void currentRowChanged(int row);

private:
    void resolveColumns();

    Dataset *m_dataset;
    QStringList m_fields; // empty: all fields
    QStringList m_titles;
    std::vector<int> m_columns; // dataset field per model column; -1 when the field is missing
};
