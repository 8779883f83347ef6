#pragma once

#include "calculator/uDMCalculo.h"
#include "tests/support/TestServer.h"

#include <QSqlQuery>
#include <QVariant>
#include <memory>

// Shared by the calculator's database tests: the calculator's data module started on the test
// server, and one-value queries against it.
inline std::unique_ptr<TdmCalculo> startCalculo(const QStringList &arguments)
{
    auto dm = std::make_unique<TdmCalculo>(arguments, nullptr, [](bool) {});
    dm->DataModuleCreate();
    return dm;
}

inline QVariant scalar(const QString &sql)
{
    QSqlQuery q(TestServer::instance().connection());
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}
