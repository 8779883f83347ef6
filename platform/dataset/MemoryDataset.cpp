/*
 * Gathers field definitions while the dataset is closed and hands them with the rows to load() on
 * opening. m_fields and m_types run in parallel, one entry per field, so both must grow together.
 */
#include "platform/dataset/MemoryDataset.h"

#include "platform/Error.h"

MemoryDataset::MemoryDataset(QObject *parent) : Dataset(parent) {}

MemoryDataset::MemoryDataset(const QStringList &fields, QObject *parent) : Dataset(parent)
{
    for (const QString &name : fields)
        addField(name);
}

void MemoryDataset::addField(const QString &name, QMetaType type)
{
    if (isActive())
        throw TecError(QStringLiteral("Campos são definidos com o conjunto fechado."));
    // Names clash regardless of case: after "Nome", "NOME" is refused.
    if (m_fields.contains(name, Qt::CaseInsensitive) || fieldIndex(name) >= 0)
        throw TecError(QStringLiteral("O campo %1 já existe.").arg(name));
    m_fields << name;
    m_types.push_back(type);
}

void MemoryDataset::open()
{
    open(Rows(int(m_fields.size())));
}

void MemoryDataset::open(Rows rows)
{
    // Columns are matched to fields by position alone, so the count is all that can be checked
    // here.
    if (rows.columnCount() != m_fields.size())
        throw TecError(QStringLiteral("As linhas têm %1 colunas e o conjunto %2 campos.")
                           .arg(rows.columnCount())
                           .arg(m_fields.size()));
    // The definitions are passed on without being moved, so they remain for a later open().
    load(m_fields, std::move(rows), m_types);
}

void MemoryDataset::appendRecord(const QVariantList &values)
{
    // Fewer values than fields are let through, and appendRow() receives the short row.
    if (values.size() > m_fields.size())
        throw TecError(QStringLiteral("Há mais valores (%1) que campos (%2).")
                           .arg(values.size())
                           .arg(m_fields.size()));
    appendRow(std::vector<QVariant>(values.begin(), values.end()));
}
