#pragma once

#include <QObject>
#include <QtGlobal>

// The child of `parent` with that type and object name (the component names of the windows).
// The test program stops when there is none: every step after it could only fail less clearly.
template <typename T> T *w(const QObject *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return widget;
}
