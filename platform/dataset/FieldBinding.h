#pragma once

#include <QMetaProperty>
#include <QObject>
#include <QPointer>

class Dataset;
class QWidget;

// Binds a widget to one field of a dataset, as a data-aware control: the widget shows the
// current row's field (its user property, or "text" for widgets such as QLabel), and a change
// made in the widget writes the field, starting an Edit of the row when browsing. A calculated
// field is shown but never written. A text typed for a number or date field is stored as that
// number or date (a blank text as NULL); a text that is none is passed on as it is, for the
// post to refuse. The binding belongs to the widget.
class FieldBinding : public QObject
{
    Q_OBJECT
public:
    FieldBinding(Dataset *dataset, const QString &field, QWidget *widget);

private slots:
    void write();

private:
    void show();

    QPointer<Dataset> m_dataset;
    QString m_field;
    QWidget *m_widget;
    QMetaProperty m_property;
    bool m_showing = false;
};
