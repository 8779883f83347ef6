#pragma once

#include "calculator/calculo/Formatos.h"
#include "calculator/uDMCalculo.h"
#include "tests/support/TestServer.h"

#include <QLocale>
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

// The rows of a table that meet a condition.
inline int conta(const QString &tabela, const QString &onde)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(tabela, onde)).toInt();
}

// An amount as the windows show it.
inline QString valor(double v)
{
    return calculo::textoValor(v, calculo::Separadores::de(QLocale()));
}
