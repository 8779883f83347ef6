#pragma once

#include "browser/FonteNotas.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Connection;
class SqlDataset;

namespace dravik {

// Dravik's own tariff data module: its connection to database `tec` and the tariff query QTEC
// over every line of the tariff, which the worksheet windows position on their item's NCM and
// the notes window reads. It lives in namespace dravik because the tariff browser has a module
// of the same name.
class Tdm1 : public QObject, public FonteNotas
{
    Q_OBJECT
public:
    using ServerControl = std::function<void(bool start)>;
    explicit Tdm1(QObject *parent = nullptr, ServerControl serverControl = {});
    ~Tdm1() override;

    // Connects and opens QTEC, first adding the tariff columns an older table lacks. A failed
    // connection is a TecError carrying the text for the user; the module then stays without
    // a connection and QTEC closed.
    void DataModuleCreate();

    Connection &dbt_tec() override { return *m_connection; }
    SqlDataset &QTEC() override { return *m_qtec; }
    SqlDataset &Query1() { return *m_query1; }

    // Moves QTEC to the first line whose position begins with `posicao` (case counts); it stays
    // where it was when none does.
    void LocalizaPosicao(const QString &posicao);

    // The convergence rate of code `conv` for `hoje`'s year (column x026 in 2026): nothing when
    // the code has no row; an empty text when the year has no column yet or no rate.
    std::optional<QString> ValorConvergencia(const QString &conv) const override;
    std::optional<QString> ValorConvergencia(const QString &conv, const QDate &hoje) const;

private:
    void AdicionaColunas();

    ServerControl m_serverControl;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<SqlDataset> m_qtec;
    std::unique_ptr<SqlDataset> m_query1;
};

// The program's instance, set while it exists.
extern Tdm1 *dm1;

} // namespace dravik
