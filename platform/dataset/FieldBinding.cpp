/*
 * Keeps a widget and a dataset field in step. Dataset signals lead to show(), which writes the
 * field into the widget's property; the property's notify signal leads to write(), which stores
 * the widget's value in the dataset. m_showing separates the two directions, so that displaying a
 * value is not taken for typing.
 */
#include "platform/dataset/FieldBinding.h"

#include "platform/dataset/Dataset.h"

#include "platform/Error.h"

#include <QScopedValueRollback>
#include <QWidget>

namespace {

// The typed value of a text entered for a field of this type.
QVariant fromText(QMetaType type, const QString &text)
{
    const int id = type.id();
    const bool number = id == QMetaType::Double || id == QMetaType::Float || id == QMetaType::Int ||
                        id == QMetaType::LongLong || id == QMetaType::UInt ||
                        id == QMetaType::ULongLong;
    const bool date = id == QMetaType::QDate || id == QMetaType::QDateTime;
    // A field of unknown type also ends here and keeps the text as typed.
    if (!number && !date)
        return text;
    // Must come before the Field readers, which would turn a blank into 0 instead of NULL.
    if (text.trimmed().isEmpty())
        return QVariant(type);
    try {
        // The name can stay empty because the error that would quote it is caught below. "1,5"
        // becomes 1.5 for a double field, but stays text for an integer one.
        const Field typed(QString(), text);
        if (id == QMetaType::Double || id == QMetaType::Float)
            return typed.asFloat();
        if (number)
            return typed.asInteger();
        if (id == QMetaType::QDate)
            return typed.asDate();
        return typed.asDateTime();
    } catch (const TecError &) {
        return text;
    }
}

} // namespace

FieldBinding::FieldBinding(Dataset *dataset, const QString &field, QWidget *widget)
    : QObject(widget), m_dataset(dataset), m_field(field), m_widget(widget)
{
    const QMetaObject *meta = widget->metaObject();
    m_property = meta->userProperty();
    // A widget with neither property leaves m_property invalid; nothing is connected to write()
    // then, and show() returns at once.
    if (!m_property.isValid())
        m_property = meta->property(meta->indexOfProperty("text"));

    connect(dataset, &Dataset::afterScroll, this, &FieldBinding::show);
    connect(dataset, &Dataset::rowsReset, this, &FieldBinding::show);
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        if (row == m_dataset->recNo() - 1)
            show();
    });
    if (m_property.hasNotifySignal()) {
        // The notify signal is known only by its index at run time, so the slot is looked up by
        // name. Renaming write() or making it a plain method would break the connection without a
        // compile error.
        const int slot = metaObject()->indexOfMethod("write()");
        QMetaObject::connect(widget, m_property.notifySignalIndex(), this, slot);
    }
    show();
}

void FieldBinding::show()
{
    if (!m_dataset || !m_property.isValid())
        return;
    QVariant value;
    // A new row in an empty dataset has values to show although recNo() may be 0.
    const bool hasRow = m_dataset->isActive() &&
                        (m_dataset->recNo() > 0 || m_dataset->state() == Dataset::State::Insert);
    if (hasRow && m_dataset->fieldIndex(m_field) >= 0) {
        const Field field = m_dataset->field(m_field);
        value = m_property.metaType().id() == QMetaType::QString ? QVariant(field.asString())
                                                                 : field.value();
    }
    // Clears the widget rather than leaving the previous row's value in it.
    if (!value.isValid() || !value.convert(m_property.metaType()))
        value = QVariant(m_property.metaType()); // the property's empty value
    // Writing the property can fire its notify signal and so call write(); without the guard,
    // merely scrolling would start an Edit.
    const QScopedValueRollback<bool> guard(m_showing, true);
    m_property.write(m_widget, value);
}

void FieldBinding::write()
{
    if (m_showing || !m_dataset || !m_dataset->isActive())
        return;
    const int field = m_dataset->fieldIndex(m_field);
    if (field < 0 || m_dataset->isCalculated(field))
        return;
    QVariant value = m_property.read(m_widget);
    // Only text needs parsing; a property of another type is passed on with the type it has.
    if (value.typeId() == QMetaType::QString)
        value = fromText(m_dataset->fieldType(field), value.toString());
    m_dataset->setValue(m_field, value);
}
